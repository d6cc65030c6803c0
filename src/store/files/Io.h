// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads and writes of a file descriptor that go on where a signal interrupts them (EINTR, a
// handler installed without SA_RESTART) and, for the whole ones, where the system moves fewer
// bytes than asked.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::store {

// Reads up to `size` bytes of `fd` into `into` from its position, as read(2): the count read,
// 0 at the end of the file, -1 with errno set when the read fails.
ssize_t ReadSome(int fd, void* into, std::size_t size);

// The same at `at`, as pread(2), leaving the position as it is.
ssize_t ReadSomeAt(int fd, void* into, std::size_t size, std::uint64_t at);

// Reads exactly `size` bytes at `at`. False when the read fails or the file ends before.
bool ReadFully(int fd, void* into, std::size_t size, std::uint64_t at);

// Writes all of `bytes` at `at`. False when the write fails.
bool WriteFully(int fd, std::string_view bytes, std::uint64_t at);

// Reads `fd` from its position to its end into `bytes`, at most `limit` bytes. 0, or the errno
// of the failed read, EFBIG when there is more than `limit`. The first guess at the length is
// the size fstat(2) gives, so a regular file is read into a buffer that never grows.
int ReadWhole(int fd, std::size_t limit, std::vector<unsigned char>& bytes);

}  // namespace velmora::store
