#pragma once
// A RIT drawing: a list of drawing elements (points, lines, arcs), newest
// first, written as one ".rit" file of tagged chunks in nested groups.
// The text objects add their outlines through AddLine and AddArc; the view's
// background drawing also uses the other adders.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/CRitData.h"
#include "model/CDoublePoint.h"

namespace platform {
class Archive;
}

class CRitFile {
public:
    CRitFile() = default;
    virtual ~CRitFile() = default;
    CRitFile(const CRitFile&) = delete;
    CRitFile& operator=(const CRitFile&) = delete;

    // The number every element added from now on carries (the exporting
    // text's position in the document, counted from 1; 0 for none).
    void SetNumber(int number) { m_number = number; }
    int GetNumber() const { return m_number; }

    void AddPoint(const CDoublePoint& point);
    void AddLine(const CDoublePoint& start, const CDoublePoint& end);
    void AddArc(bool counterClockwise, const CDoublePoint& start, const CDoublePoint& end,
                const CDoublePoint& centre);
    void AddArcByAngles(int clockwise, const CDoublePoint& centre, double startAngle, double endAngle,
                        double radius);
    void AddCircle(bool clockwise, const CDoublePoint& centre, double radius);

    // Writes the whole list as one RIT file (path UTF-8), replacing an
    // existing file only once the new one is complete. False, without a
    // message, when the file cannot be created or written; error (when given)
    // then holds the system's reason (an errno), else 0.
    bool Write(const std::string& path, int* error = nullptr) const;

    // The elements in list order: index 0 is the element added last.
    size_t GetCount() const { return m_elements.size(); }
    const CRitData& GetAt(size_t index) const { return *m_elements[m_elements.size() - 1 - index]; }
    // Deletes every element.
    void RemoveAll() { m_elements.clear(); }

    // Stores or loads the element list in list order as an object list
    // (count, then one class-tagged CRitData record per element). Loading
    // replaces the list; on a broken archive the list stays as it was.
    void SerializeElements(platform::Archive& ar);

protected:
    // The factory every adder obtains its element from.
    virtual std::unique_ptr<CRitData> CreateElement();

private:
    CRitData& Add(uint32_t kind);

    // Oldest first, so that adding is cheap; GetAt turns the order round.
    std::vector<std::unique_ptr<CRitData>> m_elements;
    int m_number = 0;
};
