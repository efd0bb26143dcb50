// Program entry at offset 100h. DOS has set CS = DS = ES = SS to our
// segment, but SP to FFFEh even when our memory block is smaller than
// 64 KiB: the top of the stack is taken from the block's end in the
// program segment prefix instead, before anything is pushed. The compiled
// code addresses the stack through ESP, so its high half must be zero;
// dosStart gets the top as a 32-bit byte count (10000h for a whole segment).
    .code16
    .section .start, "ax"
    .globl _start
_start:
    cld
    movw pspMemoryTop, %ax
    movw %cs, %dx
    subw %dx, %ax               // paragraphs from our segment to the block's end
    cmpw $0x1000, %ax
    jb 1f
    movw $0x1000, %ax
1:  movzwl %ax, %eax
    shll $4, %eax
    movw %ax, %sp               // 0 for a whole segment: the first push lands at FFFEh
    movzwl %sp, %esp
    pushl %eax
    calll dosStart
0:  hlt
    jmp 0b

    .section .note.GNU-stack, "", @progbits
