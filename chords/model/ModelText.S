/* The chord network's model text, carried in the program as read-only data.
   CHORDREC_MODEL_FILE names the JSON file, a string the build passes in. */

    .section .rodata
    .balign 64
    .globl chordrec_model_text
    .type chordrec_model_text, @object
chordrec_model_text:
    .incbin CHORDREC_MODEL_FILE
chordrec_model_text_end:
    /* The JSON reader loads blocks that may reach this far past the end. */
    .zero 64
    .size chordrec_model_text, chordrec_model_text_end - chordrec_model_text + 64

    .balign 8
    .globl chordrec_model_text_size
    .type chordrec_model_text_size, @object
chordrec_model_text_size:
    .quad chordrec_model_text_end - chordrec_model_text
    .size chordrec_model_text_size, 8

    .section .note.GNU-stack, "", @progbits
