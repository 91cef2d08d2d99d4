// The editor has no DOS break handler: the service call that every file
// call of platform/files makes has nothing to run here. Linking this
// instead of platform/breaks keeps the console, the ports and the
// simulator out of the editor.
namespace pc {

void servicecheck() {}

}  // namespace pc
