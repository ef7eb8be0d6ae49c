# Sourced by scripts/main.sh. The run directory is emptied before each run, so
# main.sh marks every run directory it makes and removes only a marked one:
# an existing directory without the mark (a folder of the user's, named by
# mistake in RAS_RUN_DIR) or anything that is not a directory is refused and
# left as it is.
run_dir_mark=.made-by-rasindex-main

# check_run_dir DIR: fails with a message when DIR exists and is not a run
# directory that main.sh made.
check_run_dir() {
  local dir=$1
  if [[ -e $dir || -L $dir ]] && ! [[ -d $dir && ! -L $dir && -f $dir/$run_dir_mark ]]; then
    echo "main.sh: $dir exists and was not made by main.sh; it is left as it is." >&2
    echo "main.sh: set RAS_RUN_DIR to a new directory, or remove this one yourself." >&2
    return 1
  fi
}

# prepare_run_dir DIR: removes a run directory main.sh made and makes it anew
# with its mark (refusing as check_run_dir does).
prepare_run_dir() {
  local dir=$1
  check_run_dir "$dir" || return 1
  rm -rf "$dir"
  mkdir -p "$dir"
  : >"$dir/$run_dir_mark"
}
