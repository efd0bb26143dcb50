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

// One pixel to the right or the left: the mask turns, and past the end of
// its byte the carry moves the address on; or one row.
.macro columnRight
    rorb $1, %al
    adcw $0, %di
.endm
.macro columnLeft
    rolb $1, %al
    sbbw $0, %di
.endm
.macro nextRow
    addw %bp, %di
.endm

// The major axis steps every pixel; the minor one too when the term
// taken before the pixel is on the side that `jump` names.
.macro walk name, major, minor, jump
\name:
    andb %al, %es:(%di)
    \major
    testw %si, %si
    \jump 1f
    addw %bx, %si
    loop \name
    jmp walked
1:  addw %dx, %si
    \minor
    subw $1, planarWalk+14
    jb walked
    loop \name
    jmp walked
.endm

// x-major: y steps when the term (2e - dx) was negative; y-major: x steps
// when the term (2e + dy) was positive.
    walk xMajorRight, columnRight, nextRow, jl
    walk xMajorLeft, columnLeft, nextRow, jl
    walk yMajorRight, nextRow, columnRight, jg
    walk yMajorLeft, nextRow, columnLeft, jg

walked:
    popw %es
    popal
    retl

    .section .note.GNU-stack, "", @progbits
