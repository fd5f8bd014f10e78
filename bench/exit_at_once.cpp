// Stand-in for the decoder in the benchmarks: it ends at once with status 0 and reads, writes
// and codes nothing, so a timed run measures only what it costs to start it and wait for it.
// Built static for the benchmark (the cheapest start there is), and dynamic as the allocation
// baseline of a C++ program that does nothing.
int main() { return 0; }
