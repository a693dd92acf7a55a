/*
 * Decodes a base64 data URL and stores its bytes under a name made from their hash and media type.
 * The input is parsed and decoded before any folder is opened or created, so a bad URL leaves the
 * disk untouched. The image is then looked up and written through the open folder's descriptor,
 * and the full path is put together only for the answer.
 */
#include "files/saved_images.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "codec/base64.h"
#include "files/content_hash.h"
#include "logs/file_io.h"
#include "logs/private_files.h"
#include "pty/base64_fault.h"

namespace ormavel::files {
namespace {

using Saved = logs::Outcome<std::filesystem::path>;

std::string extension_for(std::string_view media_type) {
  if (media_type == "image/webp") return "webp";
  if (media_type == "image/png") return "png";
  if (media_type == "image/gif") return "gif";
  return "jpg";
}

bool holds_size(int dir_fd, const std::string& name, std::size_t size) {
  struct stat st {};
  // A link at the name doesn't count, even one leading to a file of the right size; it gets
  // replaced.
  return ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::size_t>(st.st_size) == size;
}

logs::Failure write_replacing(int dir_fd, const std::string& name, std::string_view bytes) {
  auto temp = logs::TempFile::create(dir_fd, "." + name + ".", ".tmp", S_IRUSR | S_IWUSR);
  if (!temp.ok()) return temp.error();
  if (auto failed = logs::write_all(temp.value().fd(), bytes)) return failed;
  // The data goes to disk before the rename; otherwise a crash could leave the final name on a
  // file with the right size but lost contents, which later saves would keep.
  if (auto failed = logs::flush_to_disk(temp.value().fd())) return failed;
  if (const int error = temp.value().rename_to(name, 0)) return logs::errno_text(error);
  return std::nullopt;
}

}  // namespace

Saved save_data_url(const std::filesystem::path& data_dir, std::string_view data_url, const std::string& folder) {
  constexpr std::string_view kScheme = "data:", kMarker = ";base64,";
  if (data_url.size() <= 4 || !data_url.starts_with(kScheme)) return Saved::fail("data URLではありません");
  const std::string_view rest = data_url.substr(kScheme.size());
  // The first marker splits the text: "image/png;base64,AAAA" gives the type "image/png" and the
  // payload "AAAA".
  const auto marker = rest.find(kMarker);
  if (marker == std::string_view::npos) return Saved::fail("base64のdata URLではありません");
  const std::string_view payload = rest.substr(marker + kMarker.size());
  const auto bytes = codec::base64_decode(payload);
  if (!bytes) return Saved::fail("base64デコード失敗: " + pty::describe_base64_fault(payload));

  const auto data = logs::open_dir(data_dir);
  if (!data.ok()) return Saved::fail("保存先の取得失敗: " + data.error());
  const auto dir = logs::open_private_dir(data.value().get(), folder);
  if (!dir.ok()) return Saved::fail("保存先の作成失敗: " + dir.error());

  // The hash covers the decoded bytes, so the same bytes sent as PNG and as JPEG share a hash but
  // make two files.
  const std::string name = hex16(content_hash(*bytes)) + "." + extension_for(rest.substr(0, marker));
  if (!holds_size(dir.value().get(), name, bytes->size())) {
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto failed = write_replacing(dir.value().get(), name, text)) return Saved::fail("書き込み失敗: " + *failed);
  }
  return data_dir / folder / name;
}

}  // namespace ormavel::files
