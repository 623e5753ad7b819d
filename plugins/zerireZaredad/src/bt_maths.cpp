// The class constants of the maths records (see bt_maths.h).
#include "bt_maths.h"

const BtQuaternion BtQuaternion::IDENTITY(0, 0, 0, 1);
