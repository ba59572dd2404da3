#!/usr/bin/python3
"""How long a click on a tool bar button takes to show, in the program itself
on a virtual X server: the chest with its 3D view shown (or, with --2d, its
slice alone), the tool bar's "Presenter" clicked CLICKS times (30 by
default), each click timed from xdotool's press and release to the first
control map the program writes with the presentation form's visibility
turned over (the map is written by the frame that draws the change) and to
the X server's screen showing the form's rectangle changed (xwd). With
--stress N, `stress-ng --cpu N` runs beside the program meanwhile.

    bench/app/click_latency.py BUILD_DIR [--2d] [--threads N] [--stress N] [--clicks N]

Reports the median and the maximum in seconds, and every click's time.
Needs what program_run.py needs, xwd, and stress-ng for --stress.
"""
import argparse
import os
import statistics
import struct
import subprocess
import time

from program_run import WIDTH, running_program, virtual_screen, wait_for

BAR = "Doc.SearchForm"
BUTTON = BAR + ".TogglePresentation"
FORM = "Doc.PresentationForm"


def reach_tool_bar(program):
    # The bar slides in from the top edge and rests there while the pointer
    # stays on it.
    program.move(WIDTH // 2, 0)
    program.move(WIDTH // 2 + 1, 1)
    wait_for(lambda: (program.controls().get(BAR) or [0, -1])[1] == 0, 60)
    time.sleep(1)


def screen_region(program, rect):
    """The bytes of the rectangle as the X server shows it now (xwd): what
    the window shows, not what the program has drawn so far."""
    data = subprocess.run(["xwd", "-root", "-silent"], env=program.env, check=True, capture_output=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line, colours = header[0], header[11], header[12], header[19]
    pixels = data[header_size + 12 * colours:]
    left, top, width, height = rect
    step = bits_per_pixel // 8
    return b"".join(pixels[(top + y) * bytes_per_line + left * step:(top + y) * bytes_per_line + (left + width) * step]
                    for y in range(height))


def timed_clicks(program, clicks, pause):
    """Each click's time to the control map that shows its effect and to the
    screen that shows it."""
    reach_tool_bar(program)
    program.move(*program.centre(BUTTON))
    time.sleep(2)
    # One click first, for the form's rectangle; the form closed again.
    program.xdotool("click", "1")
    rect = wait_for(lambda: program.controls().get(FORM), 120, 0.05)
    program.xdotool("click", "1")
    wait_for(lambda: FORM not in program.controls(), 120, 0.05)
    time.sleep(pause)
    mapped, screened = [], []
    for _ in range(clicks):
        shown = FORM in program.controls()
        before = screen_region(program, rect)
        start = time.monotonic()
        program.xdotool("click", "1")
        wait_for(lambda: (FORM in program.controls()) != shown, 120, 0.005)
        mapped.append(time.monotonic() - start)
        wait_for(lambda: screen_region(program, rect) != before, 120, 0.0)
        screened.append(time.monotonic() - start)
        time.sleep(pause)
    return mapped, screened


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--2d", dest="slice_only", action="store_true", help="the slice alone, no 3D view")
    parser.add_argument("--threads", type=int, default=2, help="LP_NUM_THREADS for the program")
    parser.add_argument("--stress", type=int, default=0, help="stress-ng --cpu N beside the program")
    parser.add_argument("--clicks", type=int, default=30)
    parser.add_argument("--pause", type=float, default=1.0, help="seconds between a click's effect and the next")
    args = parser.parse_args()
    with virtual_screen() as display, running_program(os.path.abspath(args.build), display, args.threads) as program:
        if args.slice_only:
            program.start_chest()
        else:
            program.start_chest_with_3d_view()
        time.sleep(20)
        stress = subprocess.Popen(["stress-ng", "--cpu", str(args.stress), "--quiet"]) if args.stress else None
        try:
            if stress:
                time.sleep(3)
            mapped, screened = timed_clicks(program, args.clicks, args.pause)
        finally:
            if stress:
                stress.terminate()
                stress.wait()
    view = "2D view only" if args.slice_only else "3D view shown"
    for what, times in (("on the screen", screened), ("in the control map", mapped)):
        print(f"Tool bar click to effect {what}, {view}, LP_NUM_THREADS={args.threads}, stress-ng --cpu "
              f"{args.stress}: median {statistics.median(times):.3f} s, max {max(times):.3f} s over {len(times)} clicks")
        print("Each click: " + " ".join(f"{t:.3f}" for t in times))


if __name__ == "__main__":
    main()
