(* Peer of bench/lang/float.pkg, run by bench/run: float maths: sqrt and sin, summed. *)
let run n =
  let s = ref 0.0 in
  for i = 0 to n-1 do
    let x = float_of_int i *. 1e-6 in
    let t = sin x in
    s := !s +. sqrt x *. (1.0 +. t *. (0.5 +. t *. 0.25))
  done; !s
let () = Printf.printf "%.6f\n" (run 5000000)
