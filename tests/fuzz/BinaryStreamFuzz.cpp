// XBinaryReader: the input is read as a sequence of values whose kinds the input itself picks.
#include "Fuzz.h"
#include "VIror/Base/Stream/XBinaryReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    VIror::XBinaryReader reader(fuzz::Bytes(data + 1, size - 1));
    reader.SetLittleEndian(data[0] & 1);
    try {
        for (;;) {
            switch (reader.ReadByte() % 10) {
                case 0: reader.ReadBool(); break;
                case 1: reader.ReadShort(); break;
                case 2: reader.ReadInt(); break;
                case 3: reader.ReadLong(); break;
                case 4: reader.ReadFloat(); break;
                case 5: reader.ReadDouble(); break;
                case 6: reader.ReadString(); break;
                case 7: reader.ReadBytes(); break;
                case 8: reader.ReadBytes(reader.ReadInt()); break;
                default: reader.SetLittleEndian(!reader.GetLittleEndian()); break;
            }
        }
    } catch (const engine::Error&) {  // the end of the stream, or a bad count
    }
    return 0;
}
