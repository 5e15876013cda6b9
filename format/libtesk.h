#pragma once
// The tesk archive-format library: streams and arrays, SHA-1, the TESKL
// machine, the predictor, the arithmetic coder, the compressor, the
// decompressor and the post-processor.

#include "format/arithmetic_coder.h"
#include "format/compressor.h"
#include "format/decompressor.h"
#include "format/level_headers.h"
#include "format/post_processor.h"
#include "format/predictor.h"
#include "format/sha1.h"
#include "format/streams.h"
#include "format/teskl_machine.h"
