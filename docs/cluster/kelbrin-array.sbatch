#!/bin/bash
# A Slurm job array: each task processes one share of the project given as
# the first argument (--shard env/N reads SLURM_ARRAY_TASK_ID minus
# SLURM_ARRAY_TASK_MIN). Submit with as many tasks as shards:
#   sbatch --array=0-3 kelbrin-array.sbatch /shared/job.kbpj
# A task that exits with 75 (the output could not be written: a full disk)
# is requeued; 1 (bad photos) and 2 (a bad project) are final.
#SBATCH --job-name=kelbrin
#SBATCH --cpus-per-task=2
#SBATCH --output=kelbrin-%A_%a.log
set -u
project=$1
shards=$((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1))
report="$(dirname "$project")/report-${SLURM_ARRAY_TASK_ID}.jsonl"
kelbrin --process "$project" --overwrite=yes-all --shard "env/$shards" \
  --report "$report" --resume "$report"
status=$?
if [ "$status" -eq 75 ] && command -v scontrol >/dev/null; then
  scontrol requeue "${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}"
fi
exit "$status"
