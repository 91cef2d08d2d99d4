; blink.hex: an LED on P1.7 (pin 19 of the AT89C2051, to Vcc through 330 ohm)
; blinks at about 4 Hz with a 12 MHz crystal. 12 bytes; fits every AT89C part.
        org     0
loop:   cpl     p1.7            ; b2 97
        mov     r7, #0          ; 7f 00   256 outer passes
outer:  mov     r6, #0          ; 7e 00
inner:  djnz    r6, inner       ; de fe   256 x 2 us
        djnz    r7, outer       ; df fa   about 132 ms in all
        sjmp    loop            ; 80 f4
        end
