// The inner walk of a line in VGA mode 12h, one pixel an iteration: the
// byte address and the bit mask are stepped, never multiplied, and the
// error term is 16-bit. The graphics controller is set up by the caller:
// write mode 3 with the colour in set/reset, read mode 1 with no colour
// compared, so that the read of AND loads the latches and reads FFh, and
// the byte written is exactly the pixel's mask.
//
// walkPlanarLine() takes its work from planarWalk (graphics.cpp):
//   offset  the first pixel's byte in A000h, mask its bit
//   count   pixels along the major axis before it leaves the screen
//   error   the decision term: its sign says whether the minor axis steps
//   steady  added when only the major axis steps
//   both    added when both axes step
//   row     +80 or -80, the step of a row
//   room    minor steps left before the minor axis leaves the screen
//   kind    0 x-major to the right, 1 x-major to the left,
//           2 y-major to the right, 3 y-major to the left
    .code16
    .text
    .globl walkPlanarLine
walkPlanarLine:
    pushal
    pushw %es
    movw $0xa000, %ax
    movw %ax, %es
    movw planarWalk+0, %di
    movb planarWalk+2, %al
    movw planarWalk+4, %cx
    movw planarWalk+6, %si
    movw planarWalk+8, %bx
    movw planarWalk+10, %dx
    movw planarWalk+12, %bp
    movb planarWalk+16, %ah
    cmpb $1, %ah
    je xMajorLeft
    cmpb $2, %ah
    je yMajorRight
    cmpb $3, %ah
    je yMajorLeft

// x steps every pixel; y when the term (2e - dx) was negative.
xMajorRight:
    andb %al, %es:(%di)
    rorb $1, %al                // past bit 0: CF, and the next byte
    adcw $0, %di
    testw %si, %si
    jl 1f
    addw %bx, %si
    loop xMajorRight
    jmp walked
1:  addw %dx, %si
    addw %bp, %di
    subw $1, planarWalk+14
    jb walked
    loop xMajorRight
    jmp walked

xMajorLeft:
    andb %al, %es:(%di)
    rolb $1, %al
    sbbw $0, %di
    testw %si, %si
    jl 1f
    addw %bx, %si
    loop xMajorLeft
    jmp walked
1:  addw %dx, %si
    addw %bp, %di
    subw $1, planarWalk+14
    jb walked
    loop xMajorLeft
    jmp walked

// y steps every pixel; x when the term (2e + dy) was positive.
yMajorRight:
    andb %al, %es:(%di)
    addw %bp, %di
    testw %si, %si
    jg 1f
    addw %bx, %si
    loop yMajorRight
    jmp walked
1:  addw %dx, %si
    rorb $1, %al
    adcw $0, %di
    subw $1, planarWalk+14
    jb walked
    loop yMajorRight
    jmp walked

yMajorLeft:
    andb %al, %es:(%di)
    addw %bp, %di
    testw %si, %si
    jg 1f
    addw %bx, %si
    loop yMajorLeft
    jmp walked
1:  addw %dx, %si
    rolb $1, %al
    sbbw $0, %di
    subw $1, planarWalk+14
    jb walked
    loop yMajorLeft

walked:
    popw %es
    popal
    retl

    .section .note.GNU-stack, "", @progbits
