// The plain driver of the fuzz targets: feeds every file of the folders (and every file) named
// on the command line to the target once, in name order, after the target's set-up. The normal
// build links it in place of the fuzzer, so the seed corpora run as ordinary tests.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  QStringList inputs;
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QFileInfo info(path);
    if (info.isDir()) {
      const QDir dir(path);
      for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        inputs.append(dir.filePath(name));
    } else if (info.isFile()) {
      inputs.append(path);
    } else {
      std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
      return 2;
    }
  }
  // A corpus that went missing must not pass as a run.
  if (inputs.isEmpty()) {
    std::fprintf(stderr, "replay: no inputs given\n");
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  for (const QString& path : inputs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
      return 2;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replay: %s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
  }
  std::printf("replayed %lld inputs\n", static_cast<long long>(inputs.size()));
  return 0;
}
