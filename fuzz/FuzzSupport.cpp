#include "FuzzSupport.h"

// libFuzzer's start of each fuzzer's program: the heap's hooks set once.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::HeapPeak::install();
    return 0;
}
