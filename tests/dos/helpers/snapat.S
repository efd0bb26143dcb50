// SNAPAT T|G n file: stays resident on the keyboard interrupt and takes a
// snapshot at the n-th keyboard check (functions 01h and 11h) made while the
// BIOS video mode is text (T: modes 2, 3 and 7) or 12h (G). The n-1 checks
// before it are answered "no key", whatever waits in the buffer; the n-th
// writes the file and then goes through to the BIOS. Later checks are left
// alone. A program that checks for a key after every line it draws has
// then drawn exactly n lines. With t or g the earlier checks go through
// too, so the keys waiting are read as they come. With M it stays on the
// mouse interrupt instead and takes a text snapshot at the n-th call that
// sets the horizontal limits (function 7), before the driver sees it.
//   T: the layout of SNAP (cells, cursor, cursor shape, mode, buffer words)
//   G: the four planes of the frame buffer, plane 0 first, 38400 bytes each
    .code16
    .section .start, "ax"
    .globl _start
_start:
    jmp install

mouseHandler:
    cmpw $7, %ax
    jne chain
    cmpw $0, %cs:remaining
    je chain
    decw %cs:remaining
    jz snapshot
    jmp chain

handler:
    cmpb $0x01, %ah
    je check
    cmpb $0x11, %ah
    je check
chain:
    ljmp *%cs:oldVector
check:
    cmpw $0, %cs:remaining
    je chain
    call inWantedMode
    jne chain
    decw %cs:remaining
    jz snapshot
    cmpb $0, %cs:holdKeys
    je chain
    pushw %bp
    movw %sp, %bp
    orw $0x40, 6(%bp)           // ZF in the flags IRET restores: no key
    popw %bp
    iret

// ZF set when the BIOS video mode is the one asked for.
inWantedMode:
    pushw %ds
    pushw %ax
    pushw $0x40
    popw %ds
    movb 0x49, %al
    cmpb $'G', %cs:kind
    je 1f
    cmpb $3, %al
    je 2f
    cmpb $2, %al
    je 2f
    cmpb $7, %al
    jmp 2f
1:  cmpb $0x12, %al
2:  popw %ax
    popw %ds
    ret

snapshot:
    pusha
    pushw %ds
    pushw %es
    pushw %cs
    popw %ds
    movw $0x3c00, %ax
    xorw %cx, %cx
    movw $fileName, %dx
    int $0x21
    jc done
    movw %ax, %bx
    cmpb $'G', kind
    je planes
    movw $0xb800, %ax           // cells
    xorw %dx, %dx
    movw $4000, %cx
    call writeFar
    movw $0x40, %ax             // cursor, shape, mode, buffer words
    movw $0x50, %dx
    movw $2, %cx
    call writeFar
    movw $0x40, %ax
    movw $0x60, %dx
    movw $2, %cx
    call writeFar
    movw $0x40, %ax
    movw $0x49, %dx
    movw $1, %cx
    call writeFar
    movw $0x40, %ax
    movw $0x1a, %dx
    movw $4, %cx
    call writeFar
    jmp closeFile
planes:
    xorw %si, %si
nextPlane:
    movw %si, %ax               // read map select = plane
    movb %al, %ah
    movb $4, %al
    movw $0x3ce, %dx
    outw %ax, %dx
    movw $0xa000, %ax
    xorw %dx, %dx
    movw $38400, %cx
    call writeFar
    incw %si
    cmpw $4, %si
    jb nextPlane
    movw $0x0004, %ax
    movw $0x3ce, %dx
    outw %ax, %dx
closeFile:
    movb $0x3e, %ah
    int $0x21
done:
    popw %es
    popw %ds
    popa
    jmp chain

// CX bytes from AX:DX to the file BX.
writeFar:
    pushw %ds
    movw %ax, %ds
    movb $0x40, %ah
    int $0x21
    popw %ds
    ret

oldVector:
    .word 0, 0
remaining:
    .word 0
kind:
    .byte 0
holdKeys:
    .byte 1
fileName:
    .fill 80, 1, 0
residentEnd:
typedKind:
    .byte 0
vectorNumber:
    .byte 0

install:
    movw $0x81, %si
    call skipBlanks
    movb (%si), %al
    testb $0x20, %al            // lower case: keys are not held back
    jz 1f
    movb $0, holdKeys
1:  andb $0xdf, %al
    movb %al, kind
    movb %al, typedKind
    incw %si
    call skipBlanks
    xorw %bx, %bx
digits:
    movb (%si), %al
    subb $'0', %al
    cmpb $9, %al
    ja digitsDone
    imulw $10, %bx, %bx
    xorb %ah, %ah
    addw %ax, %bx
    incw %si
    jmp digits
digitsDone:
    movw %bx, remaining
    call skipBlanks
    movw $fileName, %di
    movw $79, %cx
name:
    movb (%si), %al
    cmpb $' ', %al
    jbe nameDone
    movb %al, (%di)
    incw %si
    incw %di
    loop name
nameDone:
    movw $0x16, %bx
    movw $handler, %dx
    cmpb $'T', kind
    je 1f
    cmpb $'G', kind
    je 1f
    movw $0x33, %bx
    movw $mouseHandler, %dx
    movb $'T', kind             // the mouse snapshot is a text one
    cmpb $'M' & 0xdf, %cs:typedKind
    jne usage
1:  cmpw $0, remaining
    je usage
    cmpb $0, fileName
    je usage
    movb %bl, vectorNumber
    pushw %dx
    movb $0x35, %ah
    movb vectorNumber, %al
    int $0x21
    movw %bx, oldVector
    movw %es, oldVector+2
    popw %dx
    movb $0x25, %ah
    movb vectorNumber, %al
    int $0x21
    movw $(residentEnd - _start + 0x100 + 15) / 16, %dx  // the PSP and the resident part
    movw $0x3100, %ax
    int $0x21
usage:
    movb $0x09, %ah
    movw $usageText, %dx
    int $0x21
    movw $0x4c01, %ax
    int $0x21

skipBlanks:
    cmpb $' ', (%si)
    jne 1f
    incw %si
    jmp skipBlanks
1:  ret

usageText:
    .ascii "SNAPAT: usage SNAPAT T|G|t|g|M count file\r\n$"

    .section .note.GNU-stack, "", @progbits
