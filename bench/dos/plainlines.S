// The limit of the screensaver's loop: all of it in one plain loop of
// assembly, as a DOS program written for speed alone would have it. The
// same random draws from the same state, the colour into set/reset, the
// line from (350, 350) in write mode 3 one pixel an iteration (a plain
// Bresenham walk for each direction that stops at the first pixel off the
// screen, its byte address and bit mask stepped), and after every line the
// key poll of the launcher's loop (INT 16h with the function in plainLoop). Runs until a
// key is there; plainLoop:
//   +0 the random state (32 bits), +4 lines drawn (32 bits),
//   +8 the key poll's function (01h or 11h)
    .code16
    .text
    .globl plainLines
plainLines:
    pushal
    pushw %es
    movw $0xa000, %ax
    movw %ax, %es
    // write mode 3 and read mode 1 comparing no plane: the AND reads FFh,
    // so the byte written is the pixel's mask; all planes, no rotation
    movw $0x3ce, %dx
    movw $0x0b05, %ax
    outw %ax, %dx
    movw $0x0007, %ax
    outw %ax, %dx
    movw $0xff08, %ax
    outw %ax, %dx
    movw $0x0003, %ax
    outw %ax, %dx

nextLine:
    movl plainLoop+0, %eax
    call draw                   // x = (s x 25) >> 19 + 1
    imull $25, %ebx, %ebx
    shrl $19, %ebx
    incw %bx
    movw %bx, targetX
    call draw                   // y likewise
    imull $25, %ebx, %ebx
    shrl $19, %ebx
    incw %bx
    movw %bx, targetY
    call draw                   // colour = (s x 15) >> 24 + 1
    imull $15, %ebx, %ebx
    shrl $24, %ebx
    incw %bx
    movl %eax, plainLoop+0
    movw $0x3ce, %dx
    movb $0, %al
    movb %bl, %ah
    outw %ax, %dx

    // The kind of line: which axis is major and which way each goes; the
    // pixels that stay on the screen along the major axis in cx, the minor
    // steps that do in bp (the targets are never left of or above the
    // screen, so only the right and bottom edges end a line).
    xorw %bx, %bx               // kind: 4 y-major, 2 up, 1 left
    movw targetX, %ax
    movw $640 - 350, %cx        // room to the right
    subw $350, %ax
    jge 1f
    negw %ax
    orw $1, %bx
    movw $351, %cx
1:  movw %ax, deltaX
    movw %cx, roomX
    movw targetY, %ax
    movw $480 - 350, %cx        // room below
    subw $350, %ax
    jge 2f
    negw %ax
    orw $2, %bx
    movw $351, %cx
2:  movw %ax, deltaY
    movw %cx, roomY
    cmpw deltaX, %ax
    jbe 3f
    orw $4, %bx
    // y-major: the count is along y, the room across along x
    movw deltaY, %cx
    movw deltaX, %ax
    movw roomY, %bp
    movw roomX, %dx
    jmp 4f
3:  movw deltaX, %cx
    movw deltaY, %ax
    movw roomX, %bp
    movw roomY, %dx
4:  // cx: major delta, ax: minor delta, bp: major room, dx: minor room
    movw %dx, minorRoom
    movw %cx, %dx
    addw %dx, %dx               // twice the major delta
    movw %ax, %si
    addw %si, %si
    pushw %si                   // twice the minor delta
    subw %cx, %si               // the decision term, 2 minor - major
    incw %cx                    // pixels along the major axis
    cmpw %bp, %cx
    jbe 5f
    movw %bp, %cx
5:  movw minorRoom, %bp
    addw %bx, %bx
    movw walks(%bx), %bx
    movw %bx, walkAt
    popw %bx
    movw $350 * 80 + 350 / 8, %di
    movb $0x80 >> (350 % 8), %ah
    jmp *walkAt

// One pixel to the right or the left: the mask turns, and past the end of
// its byte the carry moves the address on; or one row down or up.
.macro right
    rorb $1, %ah
    adcw $0, %di
.endm
.macro left
    rolb $1, %ah
    sbbw $0, %di
.endm
.macro down
    addw $80, %di
.endm
.macro up
    subw $80, %di
.endm

// Plain Bresenham: a pixel and a major step every iteration, a minor step
// while the term is positive; the line ends when either axis leaves.
.macro walk name, major, minor
\name:
    andb %ah, %es:(%di)
    \major
    testw %si, %si
    jle 6f
    \minor
    subw %dx, %si
    decw %bp
    jz lineDone
6:  addw %bx, %si
    loop \name
    jmp lineDone
.endm

    walk rightDown, right, down
    walk leftDown, left, down
    walk rightUp, right, up
    walk leftUp, left, up
    walk downRight, down, right
    walk downLeft, down, left
    walk upRight, up, right
    walk upLeft, up, left

lineDone:
    incl plainLoop+4
    movb plainLoop+8, %ah
    int $0x16
    jz nextLine

    // what the BIOS and other programs expect to find
    movw $0x3ce, %dx
    movw $0x0005, %ax
    outw %ax, %dx
    movw $0x0f07, %ax
    outw %ax, %dx
    popw %es
    popal
    retl

// The next state in eax (only its low 24 bits matter), and a copy in ebx.
draw:
    imull $0xfd43fd, %eax, %eax
    addl $0xc39ec3, %eax
    andl $0xffffff, %eax
    movl %eax, %ebx
    retw

    .data
walks: .word rightDown, leftDown, rightUp, leftUp, downRight, downLeft, upRight, upLeft
walkAt: .word 0
roomX: .word 0
roomY: .word 0
minorRoom: .word 0
targetX: .word 0
targetY: .word 0
deltaX: .word 0
deltaY: .word 0

    .section .note.GNU-stack, "", @progbits
