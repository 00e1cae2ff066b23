for a in "$@"; do echo "[$a]"; done >> '@DIR@/args.txt'
