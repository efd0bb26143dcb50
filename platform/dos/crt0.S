// Program entry at offset 100h. DOS has set CS = DS = ES = SS to our
// segment, and SP to FFFEh even when our memory block is smaller than
// 64 KiB. The stack is moved below the heap, behind the BSS (the linker
// script's __stack_top), before anything is pushed, so that the program's
// memory in use is one run from the start; in a block too small even for
// that, it stays inside the block for the message that ends the program.
// The compiled code addresses the stack through ESP, so its high half must
// be zero. dosStart gets the end of the block, or of the segment, as a
// 32-bit byte count (10000h for a whole segment).
    .code16
    .section .start, "ax"
    .globl _start
_start:
    jmp start                   // the rest may go while a command runs
    .text
start:
    cld
    movw pspMemoryTop, %ax
    movw %cs, %dx
    subw %dx, %ax               // paragraphs from our segment to the block's end
    cmpw $0x1000, %ax
    jb 1f
    movw $0x1000, %ax
1:  movzwl %ax, %eax
    shll $4, %eax
    movl $__stack_top, %esp
    cmpl %eax, %esp
    jbe 2f
    movl %eax, %esp
    andl $0xfff0, %esp
2:
    pushl %eax
    calll dosStart
0:  hlt
    jmp 0b

    .section .note.GNU-stack, "", @progbits
