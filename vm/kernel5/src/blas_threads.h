// OpenBLAS's start-up threads, stopped before the program's own start (blas_threads.cpp). Called by
// main.
#pragma once

void stopBlasThreadPool();
