#pragma once

#include <dl_creationadapter.h>

#include <istream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

class DL_Dxf;
class DxfRecorder;

// Pairs handed to one dxflib reader through its stream reader
// (readDxfGroups over a stream of that one pair), which reads them as its
// file reader reads them from a file: the code line's number, the value line
// up to its line end. What dxflib holds from one entity to the next stays
// with the reader from one pair to the next. A real of white space alone is
// given as 0: dxflib's number stream would read nothing and leave the real
// unset. dxflib's stream reader counts its lines in one static of the
// library, so the feeds of all threads take turns through one lock, held
// from a pair on until release().
class DxflibFeed
{
public:
    explicit DxflibFeed(DL_Dxf& dxf);
    ~DxflibFeed();
    DxflibFeed(const DxflibFeed&) = delete;
    DxflibFeed& operator=(const DxflibFeed&) = delete;

    // One pair, what dxflib reports of it to into.
    void pair(unsigned int code, const char* p, size_t n, DL_CreationInterface* into);
    void release();
    // Receives what is to be reported to nothing.
    DL_CreationInterface* none() { return &m_none; }

private:
    class PairBuffer : public std::streambuf
    {
    public:
        void set(char* p, size_t n) { setg(p, p, p + n); }
    };
    DL_Dxf& m_dxf;
    std::string m_pairText;
    PairBuffer m_buffer;
    std::istream m_stream{&m_buffer};
    std::unique_lock<std::mutex> m_turn;
    DL_CreationAdapter m_none;
};

// Hands a DXF file's code and value pairs to a dxflib reader as its own
// file reader would, except for the entities most drawings are made of
// (POINT, LINE, ARC, CIRCLE, ELLIPSE, INSERT, LWPOLYLINE, SPLINE) and the BLOCK and
// ENDBLK records around block definitions: their pairs are
// held until the next group 0 and, where every one of them is read here
// exactly as dxflib reads it, the entity is reported straight from the bytes
// with the calls dxflib makes for it, and the dxflib reader reads on as it
// would after them. dxflib keeps every value as a string in a map and
// reads each number through a string stream of its own, which costs more
// than the rest of the import of such a file. Any other pair (extension
// data, application groups, codes not read here) and any value not surely
// read alike send the held pairs to dxflib one by one, as if never held.
//
// Only dxflib's public interface is used: a pair reaches dxflib through a
// DxflibFeed, after the pair has gone to processCodeValuePair as dxflib's
// file reader does it. An entity reported here is never shown to dxflib;
// where dxflib reads on after such entities, it is first given the group 0
// that ends them (and, before a light polyline or a POLYLINE, which takes
// its vertex count from the last light polyline, the vertices of the last
// one reported here, which dxflib would hold over; the same of a SPLINE)
// with nothing receiving what it reports.
// A SPLINE's knots, control points (x, y, z each) with their weights and fit
// points (x, y, z each) as dxflib holds them.
struct DxfSplineArrays
{
    std::vector<double> knots, controls, weights, fits;
    bool weightsGiven = false;
};

class DxfGroupReader
{
public:
    // fast false: every pair goes to dxflib as it comes.
    DxfGroupReader(DL_Dxf& dxf, DL_CreationInterface* into, bool fast);
    // The pairs for dxflib to feed; where deferTo is given (into itself,
    // on a thread of its own), they are kept there in their place among the
    // reports instead, to be handed to feed when deferTo is replayed.
    DxfGroupReader(DxflibFeed& feed, DL_CreationInterface* into, bool fast, DxfRecorder* deferTo = nullptr);
    ~DxfGroupReader();
    DxfGroupReader(const DxfGroupReader&) = delete;
    DxfGroupReader& operator=(const DxfGroupReader&) = delete;

    // One pair: the code as dxflib converts its line, the value line
    // without its line end and without a NUL. The value's bytes stay where
    // they are until the pair after the next group 0 has been given.
    void pair(unsigned int code, const char* value, int length);

    // The entities reported here so far.
    int reported() const { return m_nReported; }

    // Whether an old-style POLYLINE may come after what this reader reads
    // (true unless told otherwise): only then is dxflib given the held-over
    // vertices when it reads on.
    void setPolylinesAhead(bool ahead) { m_bPolylinesAhead = ahead; }

private:
    struct Held
    {
        unsigned int code;
        const char* p;
        int n;
    };
    static int kindOf(const char* p, int n);
    static const char* nameOf(int kind);
    bool accepts(unsigned int code) const;
    // A pair to processCodeValuePair, then to dxflib.
    void toDxflib(unsigned int code, const char* p, int n);
    // A pair to dxflib alone, its reports to into.
    void feed(unsigned int code, const char* p, int n, DL_CreationInterface* into);
    // dxflib given what it missed of the entities reported here, up to the
    // group 0 (p, n) it reads next, their reports to none.
    void catchUp(const char* p, int n);
    // The arrays dxflib needs for the group (code, p, n), given before it;
    // false where none are.
    bool giveHeldOver(unsigned int code, const char* p, int n, DL_CreationInterface* into);
    void giveVertices();
    void giveSpline();
    bool readSpline();
    // The held pairs to dxflib, in order.
    void fallBack();
    // Reports the held entity, the group 0 (p, n) ending it; false, with
    // nothing reported, where one of its pairs is not read here exactly.
    bool report(const char* p, int n);
    // The values of the held LWPOLYLINE's vertices into m_vertices; the
    // count, or -1 where dxflib would read them otherwise.
    int readVertices();

    std::unique_ptr<DxflibFeed> m_ownFeed;
    DxflibFeed& m_feed;
    DxfRecorder* m_deferTo = nullptr;
    DL_CreationInterface* m_into;
    bool m_bFast;
    int m_kind;  // dxflib's kind of the entity held; DL_UNKNOWN: none held
    std::vector<Held> m_held;
    std::vector<double> m_vertices;  // x, y, z and bulge of each LWPOLYLINE vertex
    // The vertices of the last LWPOLYLINE reported here, which dxflib holds
    // over to the next one where it has not read another since (and whose
    // count it gives an old-style POLYLINE); given to dxflib when it reads
    // on, or before a group 9 that begins a light polyline.
    std::vector<double> m_lastVertices;
    bool m_bVerticesBehind = false;
    bool m_bPolylinesAhead = true;
    // The same of the last SPLINE, the one held being read into m_spline.
    DxfSplineArrays m_spline, m_lastSpline;
    bool m_bSplineBehind = false;
    // dxflib has not read the group 0s since the entities reported here:
    // it holds no values, and a kind that is not the one being read.
    bool m_bBehind = false;
    std::string m_value;
    int m_nReported = 0;
};
