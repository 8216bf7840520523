// Memory for a copied hierarchy: its objects, transforms, components and component lists
// carved from one allocation while the copy is made. Each piece is still destroyed on its
// own, when and in the order it always was; the block goes back to the heap with its last
// piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

namespace detail {
struct PieceBlock;
// Every engine object (and every component list) is allocated here: from the block open on
// this thread when there is one with room, else from the heap, aligned as the heap aligns.
void* AllocatePiece(std::size_t size);
void FreePiece(void* p) noexcept;
// Whether `p` (a live piece) lies in a block: for tests.
bool PieceInBlock(const void* p) noexcept;

// A std::vector allocator over the pieces, so an object's list shares its block.
template <class T>
struct PieceAllocator {
    using value_type = T;
    PieceAllocator() = default;
    template <class U>
    PieceAllocator(const PieceAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePiece(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreePiece(p); }
    template <class U>
    bool operator==(const PieceAllocator<U>&) const noexcept {
        return true;
    }
};
}  // namespace detail

// While it lives, the pieces allocated on this thread come from one block of `bytes`
// (as long as it has room; the rest from the heap). `bytes` 0 opens no block and only
// counts what the pieces ask for, so the next copy of the same hierarchy knows its size.
class GameObjectBlock {
  public:
    explicit GameObjectBlock(std::size_t bytes);
    ~GameObjectBlock();
    GameObjectBlock(const GameObjectBlock&) = delete;
    GameObjectBlock& operator=(const GameObjectBlock&) = delete;

    // What the pieces allocated while open took of a block, whether or not they found room.
    std::size_t bytesAsked() const { return asked_; }

  private:
    friend void* detail::AllocatePiece(std::size_t);
    detail::PieceBlock* block_ = nullptr;
    GameObjectBlock* previous_;
    std::size_t asked_ = 0;
};

}  // namespace engine
