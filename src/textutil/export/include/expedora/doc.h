/* Taxpayer-number routines of Expedora for the suite's other programs.
 *
 * Exported with C linkage by libexpedora-doc.so and by the expedora
 * executable. Texts are UTF-8 and zero-terminated; a null text counts as an
 * empty one. The CPF has 11 digits, the CNPJ 14.
 */
#ifndef EXPEDORA_DOC_H
#define EXPEDORA_DOC_H

#if defined(_WIN32)
#define EXPEDORA_DOC_API __declspec(dllexport)
#else
#define EXPEDORA_DOC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Overwrites the text with its digits "0" to "9", in order, and returns the
 * same pointer (null for a null text, and null with the text untouched when
 * memory ran out). */
EXPEDORA_DOC_API char *des(char *text);

/* The digits of the text. The result is a new text that the caller releases
 * with expedora_doc_free; null only when memory ran out. */
EXPEDORA_DOC_API char *desFormataCGCCPF(const char *text);

/* The digits of the text with the CPF mask (000.000.000-00) when there are
 * 11, the CNPJ mask (00.000.000/0000-00) when there are 14, else bare. The
 * result is a new text that the caller releases with expedora_doc_free; null
 * only when memory ran out. */
EXPEDORA_DOC_API char *formataCGCCPF(const char *text);

/* Non-zero when the digits of the text are a CPF or CNPJ whose check digits
 * agree, zero otherwise (also when memory ran out). None of these routines
 * lets an exception out. */
EXPEDORA_DOC_API int CgcCpfValido(const char *text);

/* Releases a text returned by desFormataCGCCPF or formataCGCCPF. */
EXPEDORA_DOC_API void expedora_doc_free(char *text);

#ifdef __cplusplus
}
#endif

#endif
