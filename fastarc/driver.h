#pragma once

namespace tarvik {

// The whole program; each variant passes its own default worker count.
int tarvik_main(int argc, char** argv, int default_thread_count);

} // namespace tarvik
