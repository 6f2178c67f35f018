#!/usr/bin/python3
"""Times PyTorch's prediction of the chord network on one thread, on the input
sizes of bench/nnet_bench.cpp, so that the C++ runtime can be compared with it.

    /usr/bin/python3 tools/model/bench_torch.py [--seed 1] [--repeats 5]

The weights are those of tests/nnet/fixtures/chord_network_random.json (the
exporter's full preset with the same seed); the time does not depend on them.
"""

import argparse
import time

import torch

import export

FRAMES = (600, 2400, 6000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=5, help="timed runs per size; the best is reported")
    args = parser.parse_args()

    torch.set_num_threads(1)
    model = export.ChordNet(**export.PRESETS["full"])
    export.randomize(model, args.seed)
    # PyTorch's fastest form here: the per-frame convolutions run as 2-D
    # convolutions in channels_last memory format.
    model = model.to(memory_format=torch.channels_last).eval()
    generator = torch.Generator().manual_seed(args.seed)
    with torch.no_grad():
        for frames in FRAMES:
            x = torch.randn(1, frames, model.bands, generator=generator)
            torch.sigmoid(model(x))
            best = float("inf")
            for _ in range(args.repeats):
                start = time.perf_counter()
                torch.sigmoid(model(x))
                best = min(best, time.perf_counter() - start)
            print(f"torch predict {frames:5d} frames: {best * 1e3:9.1f} ms  ({best / frames * 1e6:6.1f} us/frame)")


if __name__ == "__main__":
    main()
