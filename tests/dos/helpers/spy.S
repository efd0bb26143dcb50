// SPY: a scripted mouse driver and a witness of the machine's interrupts,
// resident, keeping a log of letters that a later SPY writes out.
//   SPY I n     installs it. INT 33h: the driver, which logs each call by
//               its function (R reset, S show, H hide, T status, X and Y
//               limits, ? any other) and answers as a driver with the
//               pointer at (320, 100) and no button down. INT 16h: each
//               keyboard check (functions 01h and 11h) logs k; the first n
//               are answered "no key". INT 21h: an open of a file named
//               ...NOTREADY.DAT is a drive that is not ready: INT 24h is
//               raised as DOS raises it, the answer logged as c and its
//               digit, then L when the handler lies in the running
//               program's segment or D otherwise; the open fails. The
//               creation or open of a file named ...BREAK.DAT or ...SWP
//               meets a Ctrl-Break: INT 23h is raised as DOS raises it
//               before the call, logged as b and L or D (whose handler, as
//               for c), = or ! (whether INT 1Bh holds the vector it held
//               at installation), + or - (BREAK on or off), then r once it
//               returns; the call then goes on. A handler that ends the
//               program logs no r. INT 23h: the handler a program finds,
//               as DOS's own: it logs d and ends the running program with
//               status 1. BREAK is set on.
//   SPY V       logs v, then for INT 24h, INT 23h and INT 1Bh = when it
//               holds the vector it held once SPY was installed, !
//               otherwise, and + or - for BREAK.
//   SPY D file  writes the log into the file.
    .code16
    .section .start, "ax"
    .globl _start
_start:
    jmp main

    .set logSize, 4096
    .set privateCall, 0x5350

mouseHandler:
    cmpw $privateCall, %ax
    jne 1f
    movw $0x5053, %ax
    movw %cs, %bx
    iret
1:  pushw %ax
    pushw %bx
    movb $'?', %bl
    cmpw $8, %ax
    ja 2f
    movw %ax, %bx
    movb %cs:functionLetters(%bx), %bl
2:  movb %bl, %al
    call logLetter
    popw %bx
    popw %ax
    cmpw $0, %ax
    jne 3f
    movw $0xffff, %ax
    movw $2, %bx
    iret
3:  cmpw $3, %ax
    jne 4f
    xorw %bx, %bx
    movw $320, %cx
    movw $100, %dx
4:  iret

breakHandler:
    movb $'d', %al
    call logLetter
    movw $0x4c01, %ax
    int $0x21

keyboardHandler:
    cmpb $0x01, %ah
    je 1f
    cmpb $0x11, %ah
    jne chainKeyboard
1:  pushw %ax
    movb $'k', %al
    call logLetter
    popw %ax
    cmpw $0, %cs:keysHeld
    je chainKeyboard
    decw %cs:keysHeld
    pushw %bp
    movw %sp, %bp
    orw $0x40, 6(%bp)           // ZF in the flags IRET restores: no key
    popw %bp
    iret
chainKeyboard:
    ljmp *%cs:oldKeyboard

dosHandler:
    cmpb $0x3c, %ah
    je 1f
    cmpb $0x3d, %ah
    jne chainDos
    pushw %cx
    pushw %di
    movw $notReadyText, %di
    movw $notReadyLength, %cx
    call nameEnds
    popw %di
    popw %cx
    je criticalError
1:  call breakName
    je raiseBreak
chainDos:
    ljmp *%cs:oldDos

// ZF set when DS:DX names a file that meets a break; registers kept.
breakName:
    pushw %cx
    pushw %di
    movw $breakText, %di
    movw $breakLength, %cx
    call nameEnds
    je 1f
    movw $swapText, %di
    movw $swapLength, %cx
    call nameEnds
1:  popw %di
    popw %cx
    ret

raiseBreak:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %es
    movw $0x3523, %ax           // whose handler answers
    int $0x21
    movw %es, %cx
    movb $0x62, %ah
    int $0x21
    movb $'D', %dl
    cmpw %bx, %cx
    jne 1f
    movb $'L', %dl
1:  movb $'b', %al
    call logLetter
    movb %dl, %al
    call logLetter
    movw $0x351b, %ax
    int $0x21
    movb $'=', %al
    cmpw %cs:installedBreakKey, %bx
    jne 2f
    movw %es, %cx
    cmpw %cs:installedBreakKey+2, %cx
    je 3f
2:  movb $'!', %al
3:  call logLetter
    movw $0x3300, %ax
    int $0x21
    movb $'+', %al
    testb %dl, %dl
    jnz 4f
    movb $'-', %al
4:  call logLetter
    popw %es
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    int $0x23
    pushw %ax
    movb $'r', %al
    call logLetter
    popw %ax
    jmp chainDos

criticalError:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    movw $0x3524, %ax           // whose handler answers
    int $0x21
    movw %es, %cx
    movb $0x62, %ah
    int $0x21
    movb $'D', %dl
    cmpw %bx, %cx
    jne 1f
    movb $'L', %dl
1:  movw $0x3802, %ax           // a read on C:, fail, retry and ignore allowed
    movw $0x0002, %di           // drive not ready
    xorw %bp, %bp
    xorw %si, %si
    int $0x24
    movb %al, %cl
    movb $'c', %al
    call logLetter
    movb %cl, %al
    addb $'0', %al
    call logLetter
    movb %dl, %al
    call logLetter
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    movw $0x53, %ax             // failed on INT 24h
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)              // CF in the flags IRET restores
    popw %bp
    iret

// ZF set when DS:DX names a file ending in the CX bytes at CS:DI, in any
// case; registers kept.
nameEnds:
    pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushfw
    cld
    movw %dx, %si
1:  cmpb $0, (%si)
    je 2f
    incw %si
    jmp 1b
2:  movw %si, %ax
    subw %dx, %ax
    cmpw %cx, %ax
    jb 3f
    subw %cx, %si
6:  lodsb
    cmpb $'a', %al
    jb 7f
    cmpb $'z', %al
    ja 7f
    subb $0x20, %al
7:  cmpb %cs:(%di), %al
    jne 3f
    incw %di
    loop 6b
    jmp 4f
3:  popfw
    testw %sp, %sp              // ZF clear
    jmp 5f
4:  popfw
    cmpw %ax, %ax               // ZF set
5:  popw %di
    popw %si
    popw %cx
    popw %ax
    ret

// AL into the log while it has room.
logLetter:
    pushw %bx
    movw %cs:logUsed, %bx
    cmpw $logSize, %bx
    jae 1f
    movb %al, %cs:log(%bx)
    incw %cs:logUsed
1:  popw %bx
    ret

functionLetters:
    .ascii "RSHT???XY"
notReadyText:
    .ascii "NOTREADY.DAT"
    .set notReadyLength, . - notReadyText
breakText:
    .ascii "BREAK.DAT"
    .set breakLength, . - breakText
swapText:
    .ascii ".SWP"
    .set swapLength, . - swapText
oldKeyboard:
    .word 0, 0
oldDos:
    .word 0, 0
installedCritical:
    .word 0, 0
installedBreak:
    .word 0, 0
installedBreakKey:
    .word 0, 0
keysHeld:
    .word 0
logUsed:
    .word 0
log:
    .fill logSize, 1, 0
residentEnd:

main:
    movw $0x81, %si
    call skipBlanks
    movb (%si), %al
    incw %si
    andb $0xdf, %al
    cmpb $'I', %al
    je install
    cmpb $'V', %al
    je vector
    cmpb $'D', %al
    je dump
usage:
    movw $usageText, %dx
fail:
    movb $0x09, %ah
    int $0x21
    movw $0x4c01, %ax
    int $0x21

// ES = the resident copy, or usage.
findResident:
    movw $privateCall, %ax
    xorw %bx, %bx
    int $0x33
    cmpw $0x5053, %ax
    jne usage
    movw %bx, %es
    ret

vector:
    call findResident
    movw %es, %bp
    movb $'v', %al
    call logFar
    movw $0x3524, %ax
    movw $installedCritical, %di
    call compareVector
    movw $0x3523, %ax
    movw $installedBreak, %di
    call compareVector
    movw $0x351b, %ax
    movw $installedBreakKey, %di
    call compareVector
    movw $0x3300, %ax
    int $0x21
    movb $'+', %al
    testb %dl, %dl
    jnz 1f
    movb $'-', %al
1:  call logFar
    movw $0x4c00, %ax
    int $0x21

// Logs = when the vector AL holds the one at ES(=BP):DI, ! otherwise.
compareVector:
    int $0x21
    movw %es, %cx
    movw %bp, %es
    movb $'=', %al
    cmpw %es:(%di), %bx
    jne 1f
    cmpw %es:2(%di), %cx
    je 2f
1:  movb $'!', %al
2:  jmp logFar

// AL into the resident log at ES.
logFar:
    movw %es:logUsed, %bx
    cmpw $logSize, %bx
    jae 1f
    movb %al, %es:log(%bx)
    incw %es:logUsed
1:  ret

dump:
    call findResident
    call skipBlanks
    movw %si, %dx
1:  cmpb $' ', (%si)
    jbe 2f
    incw %si
    jmp 1b
2:  movb $0, (%si)
    movw $0x3c00, %ax
    xorw %cx, %cx
    int $0x21
    jc cannotWrite
    movw %ax, %bx
    movw %es:logUsed, %cx
    pushw %ds
    pushw %es
    popw %ds
    movw $log, %dx
    movb $0x40, %ah
    int $0x21
    popw %ds
    jc cannotWrite
    movb $0x3e, %ah
    int $0x21
    movw $0x4c00, %ax
    int $0x21
cannotWrite:
    movw $cannotWriteText, %dx
    jmp fail

install:
    call skipBlanks
    xorw %bx, %bx
1:  movb (%si), %al
    subb $'0', %al
    cmpb $9, %al
    ja 2f
    imulw $10, %bx, %bx
    xorb %ah, %ah
    addw %ax, %bx
    incw %si
    jmp 1b
2:  movw %bx, keysHeld
    movw $0x3524, %ax
    int $0x21
    movw %bx, installedCritical
    movw %es, installedCritical+2
    movw $breakHandler, installedBreak
    movw %cs, installedBreak+2
    movw $0x351b, %ax
    int $0x21
    movw %bx, installedBreakKey
    movw %es, installedBreakKey+2
    movw $0x3301, %ax
    movb $1, %dl
    int $0x21
    movw $0x3516, %ax
    int $0x21
    movw %bx, oldKeyboard
    movw %es, oldKeyboard+2
    movw $0x3521, %ax
    int $0x21
    movw %bx, oldDos
    movw %es, oldDos+2
    movw $0x2533, %ax
    movw $mouseHandler, %dx
    int $0x21
    movw $0x2523, %ax
    movw $breakHandler, %dx
    int $0x21
    movw %dx, 0x0e              // DOS restores INT 23h from the PSP as SPY ends
    movw %cs, 0x10
    movw $0x2516, %ax
    movw $keyboardHandler, %dx
    int $0x21
    movw $0x2521, %ax
    movw $dosHandler, %dx
    int $0x21
    movw $(residentEnd - _start + 0x100 + 15) / 16, %dx  // the PSP and the resident part
    movw $0x3100, %ax
    int $0x21

skipBlanks:
    cmpb $' ', (%si)
    jne 1f
    incw %si
    jmp skipBlanks
1:  ret

usageText:
    .ascii "SPY: usage SPY I count, SPY V or SPY D file\r\n$"
cannotWriteText:
    .ascii "SPY: cannot write the file\r\n$"

    .section .note.GNU-stack, "", @progbits
