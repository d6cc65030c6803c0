// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A save of a file that keeps what the file is, apart from what it holds: the save is told
// the new content by an edit, and puts it in place keeping the file's links, owner, group,
// mode and extended attributes.

#include <functional>
#include <string>

#include "store/files/FileSplice.h"

namespace velmora::store {

// Makes `content`, the present content of the file, into the content the file is to take,
// reading its present bytes from `fd` (content.Read) where it needs them; `fd` is -1 and the
// content empty for a file yet to be made. False when the edit cannot be made.
//
// The new content is told as a splice of the present one, not as bytes written to a stream:
// the in-place write reads the file it writes over, and only the splice says which ranges move
// where, so that each is read before it is written over and only what changed is written.
using ContentEdit = std::function<bool(SplicedContent& content, int fd)>;

// Saves the file at `path` with the content `edit` makes of its present one, the whole edit
// at once: the file passes from its old content to the new one, never to one in between.
//
// A symbolic link stays a link and the file it names is written (created when missing). Where a
// rename keeps all the file is, the file is replaced atomically (a temporary file in the same
// folder is written, flushed and renamed over it); the owner may then become the writer's when
// the group can be kept. Where it cannot (a hard link, a folder that takes no new file or is
// sticky, attributes or owner and group that the new file could not be given), the file is
// written in place from its first changed byte on and flushed before the save counts as done.
//
// False, leaving the file as it was, when the file exists but is read-only (no write permission
// bit in its mode, checked even for a user that permission bits do not bind), may not be
// written, cannot be read, or is not a regular file, or when it is missing and its folder does
// not take a new file, or when the edit or any step of the system is refused; but for an
// in-place save that the system stops after the file has grown to its new length.
bool SaveFile(const std::string& path, const ContentEdit& edit);

}  // namespace velmora::store
