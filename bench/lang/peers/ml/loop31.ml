(* Peer of bench/lang/loop31.pkg, run by bench/run: an integer loop inside 31-bit integers. *)
let run n = let s = ref 0 in for i = 0 to n-1 do let j = i mod 7 in s := !s + (j*j) mod 7 done; !s
let () = Printf.printf "%d\n" (run 30000000)
