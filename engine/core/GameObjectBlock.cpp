// Piece allocation for engine objects: the heap, or the block of the copy being made.
#include "engine/core/GameObjectBlock.h"

#include <new>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ASAN 1
#endif
#endif
#ifdef ENGINE_ASAN
#include <sanitizer/asan_interface.h>
#define ENGINE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ENGINE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ENGINE_POISON(p, n) ((void)(p), (void)(n))
#define ENGINE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace detail {
struct PieceBlock {
    std::size_t live;  // pieces not yet freed, plus one while the block is open
    std::size_t size;  // bytes after this header
    char* next;
    char* end;
};
}  // namespace detail

namespace {
using Block = detail::PieceBlock;
// Before each piece: where it came from. Under AddressSanitizer the header stays poisoned
// between uses, so it also serves as a red zone between the pieces of a block.
struct PieceHeader {
    Block* block;      // null: the heap
    std::size_t size;  // the piece's bytes, rounded up to 16
};
// The header takes 16 bytes whatever the pointer size, so a piece keeps the heap's alignment.
constexpr std::size_t kPieceHeader = 16;
static_assert(sizeof(PieceHeader) <= kPieceHeader);
constexpr std::size_t kBlockHeader = (sizeof(Block) + 15) & ~std::size_t{15};

thread_local GameObjectBlock* tOpen = nullptr;

std::size_t Round16(std::size_t n) {
    return (n + 15) & ~std::size_t{15};
}

#ifndef ENGINE_ASAN
// Blocks freed lately, kept for the next copies of the same templates (a level's items are
// made again at every restart). Not under AddressSanitizer: a freed block must go back to
// the heap, whose quarantine catches a late use of it. Plain storage, so it outlives every
// object freed at exit; what it holds at a thread's end stays allocated.
constexpr std::size_t kSpareBlocks = 64;
thread_local Block* tSpare[kSpareBlocks];
thread_local std::size_t tSpareCount = 0;
#endif

void Release(Block* b) {
    ENGINE_UNPOISON(b, kBlockHeader + b->size);
#ifndef ENGINE_ASAN
    if (tSpareCount < kSpareBlocks) {
        tSpare[tSpareCount++] = b;
        return;
    }
#endif
    ::operator delete(b);
}

Block* NewBlock(std::size_t bytes) {
#ifndef ENGINE_ASAN
    // A spare one that fits without wasting more than a quarter of itself.
    for (std::size_t i = 0; i < tSpareCount; ++i) {
        Block* b = tSpare[i];
        if (b->size >= bytes && b->size - bytes <= b->size / 4) {
            tSpare[i] = tSpare[--tSpareCount];
            char* data = reinterpret_cast<char*>(b) + kBlockHeader;
            b->live = 1;
            b->next = data;
            b->end = data + b->size;
            return b;
        }
    }
#endif
    auto* raw = static_cast<char*>(::operator new(kBlockHeader + bytes));
    return new (raw) Block{1, bytes, raw + kBlockHeader, raw + kBlockHeader + bytes};
}
}  // namespace

GameObjectBlock::GameObjectBlock(std::size_t bytes) : previous_(tOpen) {
    if (bytes > 0) {
        block_ = NewBlock(Round16(bytes));
        ENGINE_POISON(block_->next, block_->size);
    }
    tOpen = this;
}

GameObjectBlock::~GameObjectBlock() {
    ENGINE_ASSERT(tOpen == this, "object blocks closed out of order");
    tOpen = previous_;
    if (block_ && --block_->live == 0) Release(block_);
}

namespace detail {

void* AllocatePiece(std::size_t size) {
    const std::size_t rounded = Round16(size);
    const std::size_t need = kPieceHeader + rounded;
    Block* b = nullptr;
    char* at = nullptr;
    if (GameObjectBlock* open = tOpen) {
        open->asked_ += need;
        b = open->block_;
        if (b && static_cast<std::size_t>(b->end - b->next) >= need) {
            at = b->next;
            b->next += need;
            ++b->live;
            ENGINE_UNPOISON(at, need);
        } else {
            b = nullptr;
        }
    }
    if (!at) at = static_cast<char*>(::operator new(need));
    new (at) PieceHeader{b, rounded};
    ENGINE_POISON(at, kPieceHeader);
    return at + kPieceHeader;
}

void FreePiece(void* p) noexcept {
    if (!p) return;
    char* at = static_cast<char*>(p) - kPieceHeader;
    ENGINE_UNPOISON(at, kPieceHeader);
    const PieceHeader h = *reinterpret_cast<PieceHeader*>(at);
    if (!h.block) {
        ::operator delete(at);
        return;
    }
    // The memory stays in the block until the block goes; a late use of it is caught there.
    ENGINE_POISON(at, kPieceHeader + h.size);
    if (--h.block->live == 0) Release(h.block);
}

bool PieceInBlock(const void* p) noexcept {
    const char* at = static_cast<const char*>(p) - kPieceHeader;
    ENGINE_UNPOISON(at, kPieceHeader);
    const bool inBlock = reinterpret_cast<const PieceHeader*>(at)->block != nullptr;
    ENGINE_POISON(at, kPieceHeader);
    return inBlock;
}

}  // namespace detail

void* Object::operator new(std::size_t size) {
    return detail::AllocatePiece(size);
}
void Object::operator delete(void* p) noexcept {
    detail::FreePiece(p);
}
void* Object::operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void Object::operator delete(void* p, std::align_val_t align) noexcept {
    ::operator delete(p, align);
}

}  // namespace engine
