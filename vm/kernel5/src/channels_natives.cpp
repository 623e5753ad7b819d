// The rows of the system package that belong to channels; the system package's registration walks
// this table.
#include "channels.h"

const NativeDefinition SCchannelNatives[SC_CHANNEL_NATIVE_COUNT] = {
    {"_on", 2, "fun [Chn Comm] I", NATIVE_FUNCTION(SCon)},
    {"_onX", 1, "fun [Comm] Comm", NATIVE_FUNCTION(SConX)},
    {"_setX", 1, "fun [Chn] Chn", NATIVE_FUNCTION(SCsetX)},
    {"_waitingfifo", 1, "fun [Chn] I", NATIVE_FUNCTION(SCwaitingfifo)},
    {"_sizewaitingfifo", 1, "fun [Chn] I", NATIVE_FUNCTION(SCsizewaitingfifo)},
    {"_setsizefifo", 2, "fun [Chn I] Chn", NATIVE_FUNCTION(SCsetsizefifo)},
    {"_reduceCapacity", 1, "fun [I] I", NATIVE_FUNCTION(SCreduceCapacity)},
    {"_script", 1, "fun [S] I", NATIVE_FUNCTION(SCscript)},
    {"_scriptc", 2, "fun [Chn S] I", NATIVE_FUNCTION(SCscriptc)},
    {"_scriptc2", 3, "fun [Chn S u0] u0", NATIVE_FUNCTION(SCscriptc2)},
    {"_openchannel", 3, "fun [S S Env] Chn", NATIVE_FUNCTION(SCopenchannel)},
    {"_setserver", 3, "fun [Env I S] Srv", NATIVE_FUNCTION(SCsetserver)},
    {"_setUDP", 3, "fun [Env I S] Chn", NATIVE_FUNCTION(SCsetUDP)},
    {"_newmachine", 4, "fun [S S I I] I", NATIVE_FUNCTION(SCnewmachine)},
    {"_newmachineS", 3, "fun [P I I] I", NATIVE_FUNCTION(SCnewmachineS)},
    {"_newmachineP", 3, "fun [P I I] I", NATIVE_FUNCTION(SCnewmachineS)},
};
