// PLANES n file: stays resident on the keyboard interrupt. While the BIOS
// video mode is 12h it answers the first n-1 keyboard checks (functions 01h
// and 11h) with "no key", whatever waits in the buffer; at the n-th check it
// writes the four planes of the frame buffer to the file (plane 0 first,
// 38400 bytes each) and lets the check through. A program that checks for
// a key after every line it draws has then drawn exactly n lines.
    .code16
    .section .start, "ax"
    .globl _start
_start:
    jmp install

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
    pushw %ds
    pushw $0x40
    popw %ds
    cmpb $0x12, 0x49            // the BIOS video mode byte
    popw %ds
    jne chain
    decw %cs:remaining
    jz dump
    pushw %bp
    movw %sp, %bp
    orw $0x40, 6(%bp)           // ZF in the flags IRET restores: no key
    popw %bp
    iret
dump:
    pusha
    pushw %ds
    pushw %es
    pushw %cs
    popw %ds
    movw $0x3c00, %ax
    xorw %cx, %cx
    movw $fileName, %dx
    int $0x21
    jc dumped
    movw %ax, %bx
    xorw %si, %si
nextPlane:
    movw %si, %ax               // read map select = plane
    movb %al, %ah
    movb $4, %al
    movw $0x3ce, %dx
    outw %ax, %dx
    pushw %ds
    movw $0xa000, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $38400, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    incw %si
    cmpw $4, %si
    jb nextPlane
    movb $0x3e, %ah
    int $0x21
    movw $0x0004, %ax
    movw $0x3ce, %dx
    outw %ax, %dx
dumped:
    popw %es
    popw %ds
    popa
    jmp chain

oldVector:
    .word 0, 0
remaining:
    .word 0
fileName:
    .fill 80, 1, 0
residentEnd:

install:
    movw $0x81, %si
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
    cmpw $0, remaining
    je usage
    cmpb $0, fileName
    je usage
    movw $0x3516, %ax
    int $0x21
    movw %bx, oldVector
    movw %es, oldVector+2
    movw $0x2516, %ax
    movw $handler, %dx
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
    .ascii "PLANES: usage PLANES lines file\r\n$"

    .section .note.GNU-stack, "", @progbits
