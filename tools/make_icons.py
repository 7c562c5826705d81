#!/usr/bin/env python3
"""Draws the model type icons, Python standard library only.

    python3 tools/make_icons.py

Writes filesystem/vezi7v/modelico/heli.bmp, plane.bmp, multi.bmp and media/noicon.bmp: 52 x 36
pixels (the main page's model element), 16-bit BMP as tools/make_images.py writes them.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_images import Canvas, TOP, write_bmp  # noqa: E402

W, H = 52, 36


def heli():
    c = Canvas(W, H)
    c.line(4, 4, 40, 4, thick=2)           # main rotor
    c.rect(21, 5, 2, 5)                    # mast
    c.disc(20, 17, 7)                      # cabin
    c.line(26, 16, 46, 13, thick=2)        # tail boom
    c.line(46, 8, 46, 18, thick=2)         # tail rotor
    c.line(14, 26, 14, 29)                 # skid struts
    c.line(26, 26, 26, 29)
    c.line(8, 30, 32, 30, thick=2)         # skids
    return c


def plane():
    c = Canvas(W, H)
    c.line(4, 17, 46, 17, thick=3)         # fuselage
    c.disc(47, 18, 2)                      # nose
    c.triangle([(24, 17), (32, 17), (20, 2)])    # wings
    c.triangle([(24, 19), (32, 19), (20, 34)])
    c.triangle([(3, 17), (9, 17), (2, 9)])       # tailplane
    c.triangle([(3, 19), (9, 19), (2, 27)])
    return c


def multi():
    c = Canvas(W, H)
    c.line(12, 8, 40, 28, thick=2)         # arms
    c.line(40, 8, 12, 28, thick=2)
    for x, y in ((10, 7), (42, 7), (10, 29), (42, 29)):
        c.ring(x, y, 6)                    # propellers
    c.rect(22, 14, 9, 9)                   # body
    return c


def noicon():
    c = Canvas(W, H)
    c.frame(0, 0, W, H)
    c.line(0, 0, W - 1, H - 1)
    c.line(W - 1, 0, 0, H - 1)
    return c


def main():
    fs = os.path.join(TOP, 'filesystem', 'vezi7v')
    os.makedirs(os.path.join(fs, 'modelico'), exist_ok=True)
    write_bmp(os.path.join(fs, 'modelico', 'heli.bmp'), heli())
    write_bmp(os.path.join(fs, 'modelico', 'plane.bmp'), plane())
    write_bmp(os.path.join(fs, 'modelico', 'multi.bmp'), multi())
    write_bmp(os.path.join(fs, 'media', 'noicon.bmp'), noicon())


if __name__ == '__main__':
    main()
