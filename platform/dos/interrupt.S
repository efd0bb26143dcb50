// The one gate to the BIOS and DOS: interruptCall(vector, in, out) loads
// every register of the record `in`, issues the software interrupt and
// stores every register as the interrupt left it into `out`.
//
// The record is 11 words: DI SI BP (SP) BX DX CX AX, as pushaw lays them
// down, then ES, DS and the flags. The caller's 32-bit registers and FS/GS
// are kept, and DS = ES = SS = CS with the direction flag clear comes back
// whatever the interrupt did; SS:SP is restored from memory because DOS
// does not keep it across EXEC on every version.
    .code16
    .text
    .globl interruptCall
interruptCall:
    pushal
    pushw %fs
    pushw %gs
    // 36 bytes saved, then the 32-bit return address: the arguments
    // (vector, in, out) lie at 40, 44 and 48.
    movb 40(%esp), %al
    movb %al, %cs:vector
    jmp 1f                      // the changed byte must not be fetched early
1:  movw %sp, %cs:savedSp
    movl 44(%esp), %esi
    subw $22, %sp
    movw %sp, %di
    movw $11, %cx
    rep movsw
    popaw
    popw %es
    popw %ds
    popfw
    .byte 0xcd                  // INT imm8
vector:
    .byte 0
    movw %ax, %cs:savedAx       // MOV leaves the flags as the interrupt set them
    movw %cs, %ax
    movw %ax, %ss
    movw %cs:savedSp, %sp
    movw %cs:savedAx, %ax
    pushfw
    pushw %ds
    pushw %es
    pushaw
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %esp
    movl 22+48(%esp), %edi
    movw %sp, %si
    movw $11, %cx
    rep movsw
    addw $22, %sp
    popw %gs
    popw %fs
    popal
    retl

    .data
savedSp:
    .word 0
savedAx:
    .word 0

    .section .note.GNU-stack, "", @progbits
