// The baseline: the common walk as a minimal loop around the BIOS pixel
// call (INT 10h AH=0Ch), stopping at the first pixel off the screen, with
// its state in registers and the line's constants in biosWalk:
//   x, y, e (dx - dy), pixels, dx, dy, -dy, colour, step x, step y
    .code16
    .text
    .globl biosLine
biosLine:
    pushal
    movw biosWalk+0, %cx
    movw biosWalk+2, %dx
    movw biosWalk+4, %si
    movw biosWalk+6, %di
1:  cmpw $640, %cx              // unsigned: -1 is off the screen too
    jae 3f
    cmpw $480, %dx
    jae 3f
    movb $0x0c, %ah
    movb biosWalk+14, %al
    xorb %bh, %bh
    int $0x10
    movw %si, %ax
    addw %ax, %ax
    cmpw biosWalk+12, %ax
    jle 2f
    subw biosWalk+10, %si
    addw biosWalk+16, %cx
2:  cmpw biosWalk+8, %ax
    jge 4f
    addw biosWalk+8, %si
    addw biosWalk+18, %dx
4:  decw %di
    jnz 1b
3:  popal
    retl

    .section .note.GNU-stack, "", @progbits
