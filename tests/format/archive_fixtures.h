#pragma once
// Writing and reading whole archives for the library's tests.
#include <optional>
#include <string>
#include <vector>

#include "format/libtesk.h"
#include "tests/format/byte_streams.h"

namespace formattest {

struct SegmentPlan {
    std::string name;
    std::string comment;
    std::string data;
    bool withDigest = true;
};

struct BlockPlan {
    std::string header;                 // a block header, length field first
    std::vector<SegmentPlan> segments;
    std::string pcomp;                  // code bytes with the final 0; empty: none
    bool tag = true;
};

// The transformation each segment's data goes through before it is coded,
// so that a pcomp program can restore it; identity by default.
using Transform = std::string (*)(const std::string&);

inline std::string sha1Of(const std::string& data)
{
    libtesk::Sha1 h;
    for (char c : data)
        h.put(c);
    return std::string(h.digest(), 20);
}

// fixedP >= 0 codes every bit with that probability instead of the predictor.
inline std::string writeArchive(const std::vector<BlockPlan>& blocks, int fixedP = -1,
                                Transform transform = nullptr)
{
    StringWriter out;
    libtesk::Compressor c;
    c.setOutput(&out);
    c.setFixedProbability(fixedP);
    for (const BlockPlan& block : blocks) {
        if (block.tag)
            c.writeLocatorTag();
        c.beginBlock(block.header.data());
        bool first = true;
        for (const SegmentPlan& s : block.segments) {
            c.beginSegment(s.name.c_str(), s.comment.c_str());
            if (first)
                c.writePostHeader(block.pcomp.empty() ? nullptr : block.pcomp.data(),
                                  static_cast<int>(block.pcomp.size()));
            first = false;
            StringReader in(transform ? transform(s.data) : s.data);
            c.setInput(&in);
            EXPECT_FALSE(c.compressBytes(-1));
            const std::string digest = sha1Of(s.data);
            c.finishSegment(s.withDigest ? digest.data() : nullptr);
        }
        c.finishBlock();
    }
    return out.data;
}

struct ReadSegment {
    std::string name;
    std::string comment;
    std::string data;
    bool hasDigest = false;
    bool digestMatches = false;
};

// Decodes every segment of every block; errors propagate.
inline std::vector<ReadSegment> readArchive(const std::string& archive, int fixedP = -1)
{
    std::vector<ReadSegment> result;
    StringReader in(archive);
    libtesk::Decompressor d;
    d.setInput(&in);
    d.setFixedProbability(fixedP);
    while (d.seekBlock()) {
        for (;;) {
            ReadSegment s;
            StringWriter name, comment, data;
            if (!d.readSegmentName(&name))
                break;
            d.readSegmentComment(&comment);
            libtesk::Sha1 sha;
            d.setOutput(&data);
            d.setSha1(&sha);
            d.decompressBytes(-1);
            char trailer[21];
            d.readSegmentTrailer(trailer);
            s.name = name.data;
            s.comment = comment.data;
            s.data = data.data;
            s.hasDigest = trailer[0] == 1;
            s.digestMatches = s.hasDigest && std::string(sha.digest(), 20) == std::string(trailer + 1, 20);
            result.push_back(s);
        }
    }
    return result;
}

inline std::string storedHeader()
{
    return bytes({7, 0, 0, 0, 0, 0, 0, 0, 0});
}

} // namespace formattest
