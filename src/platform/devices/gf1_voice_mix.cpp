// Built for AVX2 alone (no FMA): a multiply and an add stay two roundings, as in the scalar loop.
#include "platform/devices/gf1_voice_mix.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace platform {

bool Gf1HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

__attribute__((target("avx2"))) size_t MixVoiceRunAvx2(const uint8_t* dram, uint32_t mask,
                                                       int64_t& pos, int64_t delta, size_t k,
                                                       size_t last, float gainLeft, float gainRight,
                                                       float* left, float* right) {
  constexpr int kFractionBits = 10;
  const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm256_set1_epi32(static_cast<int32_t>(delta)));
  const __m256i addressMask = _mm256_set1_epi32(static_cast<int32_t>(mask));
  const __m256i fractionMask = _mm256_set1_epi32((1 << kFractionBits) - 1);
  const __m256 gl = _mm256_set1_ps(gainLeft);
  const __m256 gr = _mm256_set1_ps(gainRight);
  const int* words = reinterpret_cast<const int*>(dram);
  // Up to seven samples stay undone for the caller; pos moves by whole turns, so it still matches
  // k.
  for (; k + 8 <= last; k += 8, pos += 8 * delta) {
    const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(pos)), steps);
    const __m256i address = _mm256_and_si256(_mm256_srli_epi32(at, kFractionBits), addressMask);
    // The sample's byte in bits 0-7, the next one in bits 8-15.
    const __m256i pair = _mm256_i32gather_epi32(words, address, 1);
    // The shift pair sign-extends a byte: 80h becomes -128.
    const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 24), 24);
    const __m256i s1 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 24);
    const __m256i fraction = _mm256_and_si256(at, fractionMask);
    // The result keeps the ten fraction bits: s0 = 10, s1 = 20 and fraction 512 give 10240 + 5120
    // = 15360, or 15 * 1024. It stays below 2^24 in size, so the float conversion is exact.
    const __m256i whole = _mm256_add_epi32(_mm256_slli_epi32(s0, kFractionBits),
                                           _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), fraction));
    const __m256 s = _mm256_cvtepi32_ps(whole);
    _mm256_storeu_ps(left + k, _mm256_add_ps(_mm256_loadu_ps(left + k), _mm256_mul_ps(s, gl)));
    _mm256_storeu_ps(right + k, _mm256_add_ps(_mm256_loadu_ps(right + k), _mm256_mul_ps(s, gr)));
  }
  return k;
}

}  // namespace platform

#else

namespace platform {
bool Gf1HasAvx2() {
  return false;
}
size_t MixVoiceRunAvx2(const uint8_t*, uint32_t, int64_t&, int64_t, size_t k, size_t, float, float,
                       float*, float*) {
  // An unchanged k leaves the whole run to the caller's own loop.
  return k;
}
}  // namespace platform

#endif
