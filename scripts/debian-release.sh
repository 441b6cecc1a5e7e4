# Sourced by the scripts that install packages or pick a compiler: which Debian release this is,
# from the system's release file, and the LLVM version that release packages (clang, libFuzzer,
# the sanitizer runtimes, llvm-symbolizer, llvm-cov).
#   debian_release  12 or 13
#   llvm_version    14 on Debian 12, 19 on Debian 13
# shellcheck shell=bash
debian_release=$(. /etc/os-release && echo "${VERSION_ID:-}")
case "$debian_release" in
  12) llvm_version=14 ;;
  13) llvm_version=19 ;;
  *)
    echo "Vorlane builds on Debian 12 (bookworm) and Debian 13 (trixie);" \
      "this system is $(. /etc/os-release && echo "${PRETTY_NAME:-unknown}")." >&2
    exit 1
    ;;
esac
