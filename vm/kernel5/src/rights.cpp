// The machine's rights mask and the letters of its bits; guarded natives call SChasRights.
#include "rights.h"

uint32_t ZelmRights = 0xFFFFFFFFu;

const RightLetter RightLetters[RIGHT_COUNT] = {
    {C_RIGHT, 'C'}, {S_RIGHT, 'S'}, {D_RIGHT, 'D'}, {M_RIGHT, 'M'},
    {R_RIGHT, 'R'}, {W_RIGHT, 'W'}, {K_RIGHT, 'K'}, {X_RIGHT, 'X'},
};

bool SChasRights(uint32_t rights) { return (ZelmRights & rights) == rights; }
