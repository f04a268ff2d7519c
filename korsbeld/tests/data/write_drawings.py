#!/usr/bin/python3
# Writes the DXF drawings of the reader's tests that show how CAD programs
# write whole turns, closed polylines of two vertices, hidden layers and paper
# space: python3 write_drawings.py [folder] (python3-ezdxf).
import math
import sys

import ezdxf

folder = sys.argv[1] if len(sys.argv) > 1 else "."


def save(doc, name):
    doc.saveas(f"{folder}/{name}", encoding="cp1252")


def whole_turns(version, name):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    if version != "R12":
        # Full ellipses as CAD programs write them, with the end rounded to 11 digits.
        msp.add_ellipse((0, 0), (10, 0), 0.5, 0, math.tau)
        msp.add_ellipse((30, 0), (10, 0), 0.5, 0, 6.28318530718)
        msp.add_ellipse((60, 0), (10, 0), 0.5, 0.5, 6.78318530718)
        msp.add_ellipse((90, 0), (10, 0), 0.5, 0, math.pi / 2)
    # A whole circle written as an arc whose end is the start plus a turn, rounded;
    # once as drawn and once in a block stretched twice in X.
    ring = doc.blocks.new("RING")
    ring.add_arc((0, 0), 5, 30, 390.00000000001)
    msp.add_arc((0, 40), 5, 30, 390.00000000001)
    msp.add_blockref("RING", (30, 40), dxfattribs={"xscale": 2, "yscale": 1})
    save(doc, name)


def closed_polylines(version, name):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    add = msp.add_polyline2d if version == "R12" else msp.add_lwpolyline
    # Circles as two half circles, counter-clockwise and clockwise, and a closed straight pair.
    for points in ([(0, 0, 0, 0, 1), (10, 0, 0, 0, 1)], [(30, 0, 0, 0, -1), (40, 0, 0, 0, -1)],
                   [(60, 0, 0, 0, 0), (70, 0, 0, 0, 0)]):
        add(points, format="xyseb", close=True)
    save(doc, name)


def unreadable_ellipse(name):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0))
    # Its chords lie beyond the range of numbers.
    msp.add_ellipse((1e308, 0), (1e308, 0), 0.5)
    msp.add_circle((20, 0), 5)
    msp.add_ellipse((40, 0), (10, 0), 0.5)
    msp.add_arc((60, 0), 5, 0, 90)
    save(doc, name)


def layers(version, name):
    doc = ezdxf.new(version)
    doc.layers.add("SHOWN")
    doc.layers.add("OFF").off()
    doc.layers.add("FROZEN").freeze()
    msp = doc.modelspace()
    for y, layer in ((0, "SHOWN"), (10, "OFF"), (20, "FROZEN")):
        msp.add_line((0, y), (10, y), dxfattribs={"layer": layer})
    # A block with lines on layer 0 (taking the insert's layer), on a shown and on an off layer.
    mark = doc.blocks.new("MARK")
    for y, layer in ((0, "0"), (1, "SHOWN"), (2, "OFF")):
        mark.add_line((0, y), (1, y), dxfattribs={"layer": layer})
    for x, layer in ((20, "SHOWN"), (30, "OFF"), (40, "FROZEN")):
        msp.add_blockref("MARK", (x, 0), dxfattribs={"layer": layer})
    doc.active_layout().add_circle((50, 50), 5)
    if version != "R12":
        doc.layouts.new("Second").add_line((60, 60), (70, 70))
    save(doc, name)


whole_turns("R12", "r12_whole_turns.dxf")
whole_turns("R2018", "r2018_whole_turns.dxf")
closed_polylines("R12", "r12_closed_polylines.dxf")
closed_polylines("R2018", "r2018_closed_polylines.dxf")
unreadable_ellipse("r2018_unreadable_ellipse.dxf")
layers("R12", "r12_layers.dxf")
layers("R2018", "r2018_layers.dxf")
