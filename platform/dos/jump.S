// keepJumpFrame(frame) and jumpToFrame(frame): jump.h. The frame's words
// in order: EBX, ESI, EDI, EBP, ESP as the caller has it after the
// return, and the return address.
    .code16
    .text
    .globl keepJumpFrame
keepJumpFrame:
    movl 4(%esp), %eax
    movl %ebx, 0(%eax)
    movl %esi, 4(%eax)
    movl %edi, 8(%eax)
    movl %ebp, 12(%eax)
    leal 4(%esp), %ecx
    movl %ecx, 16(%eax)
    movl (%esp), %ecx
    movl %ecx, 20(%eax)
    xorl %eax, %eax
    retl

    .globl jumpToFrame
jumpToFrame:
    movl 4(%esp), %eax
    movl 0(%eax), %ebx
    movl 4(%eax), %esi
    movl 8(%eax), %edi
    movl 12(%eax), %ebp
    movl 16(%eax), %esp
    movl 20(%eax), %ecx
    movl $1, %eax
    jmpl *%ecx

    .section .note.GNU-stack, "", @progbits
