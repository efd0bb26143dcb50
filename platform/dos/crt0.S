// Program entry at offset 100h. DOS has set CS = DS = ES = SS to our
// segment and SP to the top of the memory it gave us; the compiled code
// addresses the stack through ESP, so its high half must be zero.
    .code16
    .section .start, "ax"
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    pushl %esp
    calll dosStart
0:  hlt
    jmp 0b

    .section .note.GNU-stack, "", @progbits
