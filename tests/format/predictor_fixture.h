#pragma once
// Builds block headers from component records and hcomp bytes, and holds a
// machine with its predictor for the predictor's tests.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "format/predictor.h"
#include "format/streams.h"
#include "format/teskl_machine.h"

namespace predictortest {

using Record = std::vector<int>;

// TESKL opcodes the tests' hcomp programs use.
enum Opcode {
    OP_A_INC = 1,
    OP_D_INC = 25,
    OP_D_ZERO = 28,
    OP_HALT = 56,
    OP_STORE_A_AT_D = 112, // *d=a
};

// A block header with its length field: sizes, records, 0, hcomp, 0.
inline std::string blockHeader(int hbits, int mbits, const std::vector<Record>& records,
                               const std::vector<int>& hcomp = {OP_HALT})
{
    std::string body;
    body += static_cast<char>(hbits);
    body += static_cast<char>(mbits);
    body += '\0';
    body += '\0';
    body += static_cast<char>(records.size());
    for (const Record& record : records)
        for (int b : record)
            body += static_cast<char>(b);
    body += '\0';
    for (int b : hcomp)
        body += static_cast<char>(b);
    body += '\0';
    std::string header;
    header += static_cast<char>(body.size() & 255);
    header += static_cast<char>(body.size() >> 8);
    return header + body;
}

// The built-in header of a compression level, 1..3.
std::string levelHeader(int level);

// hcomp of the level-1 header: an order-1 hash in H[0], order-2 in H[1].
const std::vector<int>& orderTwoHashing();

// data as one block of one segment with its digest; the predictor and the
// machine run generated code or, with generated false, their reference
// forms.
std::string compressBlock(const std::string& header, const std::string& data, bool generated = true);
// Every segment of every block of archive, restored.
std::string decompressAll(const std::string& archive, bool generated = true);

// The machine must outlive the predictor bound to it, and both are large:
// they live on the heap together.
struct Model {
    libtesk::TesklMachine machine;
    libtesk::Predictor predictor{machine};

    void load(const std::string& header)
    {
        libtesk::MemoryReader reader(header.data());
        machine.readHeader(reader);
        predictor.initForBlock();
    }
    // The storage starts as a pattern rather than zeros, another one for
    // each model, and freshModel leaves it default-initialised: a field that
    // no constructor or set-up writes reads differently in the two models
    // of a lockstep test.
    static void* operator new(size_t size)
    {
        static uint8_t pattern = 0xA5;
        void* storage = ::operator new(size);
        std::memset(storage, pattern, size);
        pattern = static_cast<uint8_t>(pattern * 5 + 3);
        return storage;
    }
    static void operator delete(void* storage) { ::operator delete(storage); }

    // Codes the bits of c through the reference forms; the probabilities.
    std::vector<int> codeByteInterpreted(int c)
    {
        std::vector<int> p;
        for (int bit = 7; bit >= 0; --bit) {
            p.push_back(predictor.predictInterpreted());
            predictor.updateInterpreted((c >> bit) & 1);
        }
        return p;
    }
};

// Not make_unique, whose value-initialisation would zero the storage first.
inline std::unique_ptr<Model> freshModel()
{
    return std::unique_ptr<Model>(new Model);
}

inline std::unique_ptr<Model> modelFor(const std::string& header)
{
    auto model = freshModel();
    model->load(header);
    return model;
}

// The message of the library error that f raises; empty when none.
template <typename F>
std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const libtesk::Error& e) {
        return e.what();
    }
    return "";
}

} // namespace predictortest
