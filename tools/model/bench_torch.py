#!/usr/bin/python3
"""Times PyTorch's prediction of the chord network on one thread, on the model,
input and sizes of bench/nnet_bench.cpp, so that the C++ runtime can be
compared with it.

    /usr/bin/python3 tools/model/bench_torch.py [--seed 1] [--repeats 5]

The weights are rebuilt from the seed of tests/nnet/fixtures/chord_network_random.json
(the exporter's full preset), and checked against the fixture's hash; the input
is the fixture's test input with its frames repeated, as the C++ benchmark
takes it.
"""

import argparse
import base64
import json
import os
import time

import numpy as np
import torch

import export

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "nnet", "fixtures",
                       "chord_network_random.json")

FRAMES = (600, 2400, 6000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=5, help="timed runs per size; the best of each is reported")
    args = parser.parse_args()

    torch.set_num_threads(1)
    model = export.ChordNet(**export.PRESETS["full"])
    export.randomize(model, args.seed)
    with open(FIXTURE, encoding="ascii") as f:
        fixture = json.load(f)
    if export.describe(model).sha.hexdigest() != fixture["hash"]:
        raise SystemExit(f"seed {args.seed} does not rebuild the weights of {FIXTURE}")
    test = fixture["tests"][0]["inputs"][0]
    frames_of_test = np.frombuffer(base64.b64decode("".join(test["values"])), dtype="<f4").reshape(
        test["shape"][0], model.bands)
    # PyTorch's fastest form here: the per-frame convolutions run as 2-D
    # convolutions in channels_last memory format.
    model = model.to(memory_format=torch.channels_last).eval()
    with torch.no_grad():
        for frames in FRAMES:
            # np.resize repeats the test frames in order.
            x = torch.from_numpy(np.resize(frames_of_test, (1, frames, model.bands)))
            torch.sigmoid(model(x))
            # Wall and processor time, as Google Benchmark reports them: on a
            # loaded machine the processor time is the steadier of the two.
            best_wall = best_cpu = float("inf")
            for _ in range(args.repeats):
                wall, cpu = time.perf_counter(), time.process_time()
                torch.sigmoid(model(x))
                best_wall = min(best_wall, time.perf_counter() - wall)
                best_cpu = min(best_cpu, time.process_time() - cpu)
            print(f"torch predict {frames:5d} frames: {best_wall * 1e3:9.1f} ms wall {best_cpu * 1e3:9.1f} ms cpu"
                  f"  ({best_cpu / frames * 1e6:6.1f} us/frame)")


if __name__ == "__main__":
    main()
