// The pocketsphinx and sphinxbase functions the recogniser calls, taken from the libraries at their
// first call: a program that never listens does not load them, nor the BLAS and LAPACK sphinxbase
// needs, at every start. Called by vosk_recognizer.cpp under the libraries' own names and
// declarations; without the libraries no decoder is made, so no recogniser either.
#include "sphinx_library.h"

#include <ckd_alloc.h>
#include <err.h>
#include <fsg_model.h>
#include <jsgf.h>
#include <pocketsphinx.h>

#include "kits/lazy_library/lazy_library.h"

// The arguments are the return type, the name, the parameter list, the argument list and the value
// to answer when the library cannot serve the call. Both lists stand in parentheses so that their
// commas do not split them into more macro arguments.
#define PS_FORWARD(...) LAZY_FORWARD(ZELM_POCKETSPHINX_SONAME, __VA_ARGS__)
// The void forms take no fallback value, as there is nothing to return.
#define PS_FORWARD_VOID(...) LAZY_FORWARD_VOID(ZELM_POCKETSPHINX_SONAME, __VA_ARGS__)
// The sphinxbase pair differs only in the library name; a function belongs under the pair whose
// library defines it.
#define SB_FORWARD(...) LAZY_FORWARD(ZELM_SPHINXBASE_SONAME, __VA_ARGS__)
#define SB_FORWARD_VOID(...) LAZY_FORWARD_VOID(ZELM_SPHINXBASE_SONAME, __VA_ARGS__)

// The static is initialised once, even with several threads calling, so the result of the first
// lookup, null included, stays for the rest of the run. Callers must test it before calling
// through it.
SphinxConfigInit sphinxConfigInit() {
  // The cast is unchecked: the pointer type in the header has to match the library's real
  // signature, variable arguments included.
  static const auto f = reinterpret_cast<SphinxConfigInit>(lazyLibrarySymbol(ZELM_SPHINXBASE_SONAME, "cmd_ln_init"));
  return f;
}

extern "C" {

// Each definition must repeat the signature of the library's own header, included above, or it
// will not compile. The fallbacks are the values callers already treat as failure or nothing
// found: null for a decoder, hypothesis or segment, so that a loop over segments ends at once, and
// -1 where pocketsphinx reports errors by a negative code. The functions that free something
// answer 0, the count of references left.
PS_FORWARD(arg_t const*, ps_args, (void), (), nullptr)
PS_FORWARD(ps_decoder_t*, ps_init, (cmd_ln_t * config), (config), nullptr)
PS_FORWARD(int, ps_free, (ps_decoder_t * ps), (ps), 0)
PS_FORWARD(cmd_ln_t*, ps_get_config, (ps_decoder_t * ps), (ps), nullptr)
PS_FORWARD(logmath_t*, ps_get_logmath, (ps_decoder_t * ps), (ps), nullptr)
PS_FORWARD(char*, ps_lookup_word, (ps_decoder_t * ps, const char* word), (ps, word), nullptr)
PS_FORWARD(int, ps_add_word, (ps_decoder_t * ps, char const* word, char const* phones, int update),
           (ps, word, phones, update), -1)
PS_FORWARD(int, ps_set_search, (ps_decoder_t * ps, const char* name), (ps, name), -1)
PS_FORWARD(int, ps_set_fsg, (ps_decoder_t * ps, const char* name, fsg_model_t* fsg), (ps, name, fsg), -1)
PS_FORWARD(int, ps_start_utt, (ps_decoder_t * ps), (ps), -1)
PS_FORWARD(int, ps_end_utt, (ps_decoder_t * ps), (ps), -1)
PS_FORWARD(int, ps_process_raw,
           (ps_decoder_t * ps, int16 const* data, size_t n_samples, int no_search, int full_utt),
           (ps, data, n_samples, no_search, full_utt), -1)
PS_FORWARD(char const*, ps_get_hyp, (ps_decoder_t * ps, int32* out_best_score), (ps, out_best_score), nullptr)
PS_FORWARD(uint8, ps_get_in_speech, (ps_decoder_t * ps), (ps), 0)
PS_FORWARD(ps_seg_t*, ps_seg_iter, (ps_decoder_t * ps), (ps), nullptr)
PS_FORWARD(ps_seg_t*, ps_seg_next, (ps_seg_t * seg), (seg), nullptr)
PS_FORWARD(char const*, ps_seg_word, (ps_seg_t * seg), (seg), nullptr)
PS_FORWARD_VOID(ps_seg_frames, (ps_seg_t * seg, int* out_sf, int* out_ef), (seg, out_sf, out_ef))
PS_FORWARD(int32, ps_seg_prob, (ps_seg_t * seg, int32* out_ascr, int32* out_lscr, int32* out_lback),
           (seg, out_ascr, out_lscr, out_lback), 0)

SB_FORWARD_VOID(err_set_logfp, (FILE * stream), (stream))
SB_FORWARD_VOID(ckd_free, (void* ptr), (ptr))
SB_FORWARD(int, cmd_ln_free_r, (cmd_ln_t * cmdln), (cmdln), 0)
SB_FORWARD(double, cmd_ln_float_r, (cmd_ln_t * cmdln, char const* name), (cmdln, name), 0.0)
SB_FORWARD(jsgf_t*, jsgf_parse_string, (const char* string, jsgf_t* parent), (string, parent), nullptr)
SB_FORWARD(jsgf_rule_t*, jsgf_get_public_rule, (jsgf_t * grammar), (grammar), nullptr)
SB_FORWARD(fsg_model_t*, jsgf_build_fsg, (jsgf_t * grammar, jsgf_rule_t* rule, logmath_t* lmath, float32 lw),
           (grammar, rule, lmath, lw), nullptr)
SB_FORWARD_VOID(jsgf_grammar_free, (jsgf_t * jsgf), (jsgf))
SB_FORWARD(int, fsg_model_free, (fsg_model_t * fsg), (fsg), 0)

}  // extern "C"
