// The Czech texts and the Czech reasons for the file errors.
#include "editor/texts.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace ed {

namespace {

// The position is the key: entry n belongs to the nth name of tx, counted from 0, so a text is
// added or moved in both lists at the same place. Adjacent literals without a comma join into one
// entry, as in the usage and option texts; a comma forgotten elsewhere would merge two messages.
// The ten key labels have 69 characters, which with the 11 digits of their numbers make the 80
// columns of the key bar, so a longer label pushes the last one off a narrow screen. Help lines
// are drawn from column 1, leaving them 79 characters there.
constexpr const char* czech[] = {
    "Změněno",
    "Jen pro čtení",
    "Okno je příliš malé (nejméně 80×24).",
    "(v pořádku)",
    "žádná",
    "Nápověda", "Uložit", "Otevřít", "Porovnat", "Přejít", "Blok", "Hledat", "Vyplnit",
    "Kód. stránka", "Konec",
    "Adresa",
    "Adresa",
    "Součet",
    "Konec dat",
    "Rozdílů: %d",
    "čip",
    "Blok %04Xh–%04Xh",
    "Znak nelze v kódové stránce %s zapsat.",
    "V šestnáctkovém poli jen číslice 0–9 a A–F.",
    "Hledání pokračuje od začátku.",
    "Hledání pokračuje od konce.",
    "Nenalezeno.",
    "Není co hledat: zadejte bajty (02 00 30) nebo text (\"AT89\").",
    "Hledaný text nelze v kódové stránce %s zapsat.",
    "Kontrolní součet nelze nastavit: poslední bajt není FFh.",
    "Kontrolní součet nastaven: %04Xh = %02Xh, součet je 00h.",
    "Chyba zápisu souboru %s: %s. Soubor zůstal beze změny.",
    "Uloženo do souboru %s.",
    "Není co ukládat: soubor je beze změn.",
    "Soubor byl změněn. Uložit změny? (A)no / (N)e / (S)torno",
    "Soubor byl změněn. Uložit změny před otevřením jiného? (A)no / (N)e / (S)torno",
    "Přejít na adresu (hex, +n, -n): ",
    "Hledat (bajty 02 00 30 nebo \"text\"): ",
    "Hledat zpět (bajty 02 00 30 nebo \"text\"): ",
    "Vyplnit hodnotou (hex): ",
    "Porovnat se souborem: ",
    "Otevřít soubor: ",
    "Doplnit FFh na čip (šipky vybírají): ",
    "Neplatná adresa: %s",
    "Adresa %s je mimo obraz.",
    "Obraz je prázdný: Ctrl-O jej doplní FFh na velikost čipu.",
    "Neplatná hodnota: %s (zadejte 00 až FF).",
    "Vyplněno %04Xh–%04Xh hodnotou %02Xh.",
    "Celý obraz smazán na FFh.",
    "Doplněno FFh na velikost čipu %s.",
    "Odstraněno FFh na konci: délka %u B.",
    "Na konci nejsou bajty FFh.",
    "Obraz je delší než čip %s.",
    "Neznámý čip: %s",
    "Vráceno.",
    "Opakováno.",
    "Není co vrátit.",
    "Není co opakovat.",
    "Soubor je jen pro čtení.",
    "Začátek bloku %04Xh; F6 na konci bloku.",
    "Blok %04Xh–%04Xh označen; F8 jej vyplní, F6 zruší.",
    "Blok zrušen.",
    "Žádný další rozdíl.",
    "Není s čím porovnávat: F4 otevře druhý soubor.",
    "Porovnáno se souborem %s.",
    "Obrazy jsou shodné.",
    "Další data",
    "Žádná další data (vše FFh).",
    "Konec dat na %04Xh.",
    "Chyba čtení souboru %s: %s.",
    "Soubor %s je větší než 64 KiB; editor pracuje s obrazy do 64 KiB (27C512).",
    "Soubor %s neexistuje; nový vytvoří --size=N nebo --chip=ČIP.",
    "Chybný soubor %s",
    "%s je adresář.",
    "imagedit: klávesy",
    "Šipky, PgUp/PgDn, Home/End (řádek), Ctrl-Home/Ctrl-End (obraz)  pohyb",
    "Tab  přepne pole (šestnáctkové / znaky)",
    "F2 nebo Ctrl-S  uložit        F3  otevřít jiný soubor",
    "F4  porovnat s jiným souborem; Ctrl-D / Ctrl-U další / předchozí rozdíl",
    "F5 nebo Ctrl-G  přejít na adresu (hex, +n, -n); Ctrl-E konec dat",
    "Ctrl-N / Ctrl-P  další / předchozí úsek dat (bajty mimo FFh)",
    "F6  začátek a konec bloku, potřetí blok zruší; Esc také",
    "F7  hledat bajty (02 00 30) nebo text (\"AT89\"); Shift-F7 zpět",
    "Ctrl-F / Ctrl-R  hledat znovu vpřed / vzad",
    "F8  vyplnit blok (bez bloku celý obraz), výchozí FFh; Ctrl-W smazat vše na FFh",
    "Ctrl-O  doplnit FFh na velikost čipu; Ctrl-T odstranit FFh na konci",
    "Ctrl-K  nastavit kontrolní součet (poslední bajt, součet 00h)",
    "Ctrl-Z / Ctrl-Y  vrátit / opakovat",
    "F9  kódová stránka (Kamenický, Latin 2, PC ROM); F10 nebo Ctrl-C konec",
    "Libovolná klávesa zavře nápovědu.",
    "Použití: imagedit [VOLBY] SOUBOR\n"
    "Celoobrazovkový editor obrazů čipů: adresy, šestnáctkové bajty a znaky\n"
    "v kódové stránce Kamenický, Latin 2 nebo PC ROM.\n",
    "Volby:\n"
    "  --codepage=kamenicky|latin2|rom  kódová stránka znaků (výchozí kamenicky)\n"
    "  --format=auto|raw|ihex|srec  formát souboru; auto (výchozí) podle přípony:\n"
    "                      .hex .ihx .ihex .h86 Intel HEX, .s19 .s28 .s37 .srec .mot\n"
    "                      S-záznamy, jiná binární obraz\n"
    "  --read-only         jen prohlížet, nic neukládat\n"
    "  --compare=SOUBOR    porovnat s druhým obrazem (např. přečteným z čipu)\n"
    "  --size=N            velikost nového souboru v bajtech (až 65536, FFh)\n"
    "  --chip=ČIP          velikost čipu z katalogu (např. 27C512), nový soubor FFh\n"
    "  --print             vypsat tabulku na standardní výstup, bez obrazovky\n"
    "  --help              tato nápověda\n"
    "  --version           verze programu\n"
    "Návratové kódy: 0 v pořádku, 1 chybné volby, 3 chyba souboru.\n",
    "imagedit: neznámá kódová stránka '%s' (kamenicky, latin2, rom)",
    "imagedit: neznámý formát '%s' (auto, raw, ihex, srec)",
    "imagedit: neplatná velikost '%s' (1 až 65536 bajtů)",
    "imagedit: neznámý čip '%s'; známé čipy: %s",
    "imagedit: --size a --chip nelze zadat spolu",
    "imagedit: chybí jméno souboru (imagedit --help)",
    "imagedit: jen jeden soubor (imagedit --help)",
    "imagedit: neznámá volba '%s' (imagedit --help)",
    "imagedit: volba '%s' potřebuje hodnotu (imagedit --help)",
    "imagedit: standardní vstup a výstup musí být terminál (tabulku bez terminálu vypíše --print)",
    "imagedit 1.0",
};

// count_ stands last in tx, so its value is the number of messages. This catches a missing or
// surplus text at compile time, but not two texts that have changed places, since only the counts
// are compared.
static_assert(sizeof czech / sizeof czech[0] == static_cast<int>(tx::count_),
              "one text for each message");

}  // namespace

// Returns the table's own string, which lives as long as the program and is not to be freed.
// Conversions such as %s come back unfilled. count_ is not a message: its index is one past the
// end.
const char* text(tx t) { return czech[static_cast<int>(t)]; }

// The arguments must match the text's conversions in number, order and type: a std::string goes in
// as c_str(), and a byte is promoted to int, which %02X can print. For lblblock, 0 and 255 give
// "Blok 0000h–00FFh". t is passed by value because va_start does not allow a reference as the last
// named parameter.
std::string textf(tx t, ...) {
  // The limit is in bytes, with the closing zero included, so at most 511 bytes of the result are
  // kept and Czech letters with accents count double. The option list is longer than that and has
  // to be fetched with text().
  char buf[512];
  va_list ap;
  va_start(ap, t);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The format comes from the table at run time, so the compiler cannot check it against the
  // arguments. The warning is turned off for this call alone and stays on for the rest of the
  // file.
  std::vsnprintf(buf, sizeof buf, text(t), ap);
#pragma GCC diagnostic pop
  va_end(ap);
  // Copied into the returned string, as buf ends with the function.
  return buf;
}

// Takes the error number as an argument, so the caller must pick up errno before another call can
// overwrite it. The reasons start in lower case and have no full stop because they fit into the
// middle of a sentence, after the colon in saveerr and loaderr, whose texts bring their own
// punctuation.
std::string reason(int err) {
  switch (err) {
    case ENOSPC: return "na disku není místo";
    case EDQUOT: return "překročena kvóta disku";
    case EACCES: return "přístup odepřen";
    case EPERM: return "operace není povolena";
    case EROFS: return "disk je jen pro čtení";
    case ENOENT: return "soubor neexistuje";
    case ENOTDIR: return "cesta vede přes soubor, ne adresář";
    case EISDIR: return "je to adresář";
    case EIO: return "chyba vstupu/výstupu";
    case EFBIG: return "soubor je větší, než je dovoleno";
    case ENAMETOOLONG: return "jméno je příliš dlouhé";
    case ELOOP: return "příliš mnoho symbolických odkazů";
    // The first is the limit of the process, the second that of the whole system; the user reads
    // the same reason for both.
    case EMFILE:
    case ENFILE: return "příliš mnoho otevřených souborů";
    case ENOMEM: return "nedostatek paměti";
    case EBUSY: return "soubor je používán";
    case ETXTBSY: return "soubor je spuštěný program";
    case EEXIST: return "soubor už existuje";
    case EXDEV: return "jiný disk";
    default: break;
  }
  // A code without a text of its own still shows its number, so that it can be looked up: 95 gives
  // "chyba č. 95".
  return "chyba č. " + std::to_string(err);
}

}  // namespace ed
