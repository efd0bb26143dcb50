/* The flat .COM image: code, data, heap and stack in one 64 KiB segment,
   loaded by DOS at offset 100h behind the program segment prefix. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Fields of the program segment prefix, at the start of our own segment. */
pspMemoryTop = 0x02;
pspEnvironment = 0x2c;
pspFirstFcb = 0x5c;
pspSecondFcb = 0x6c;
pspCommandTail = 0x80;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.start))
        KEEP(*(.resident))
        . = ALIGN(16);
        __resident_end = .;
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    /* The stack, then the heap up to the end of the block. */
    __stack_top = ALIGN(__bss_end, 16) + 0x1800;
    /DISCARD/ : {
        *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors)
    }
}
ASSERT(__stack_top < 0xC000, "the image leaves too little room for the heap and the stack")
