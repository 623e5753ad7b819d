(* Peer of bench/lang/list.pkg, run by bench/run: allocation and collection: build, reverse and sum a list, ten times. *)
let build n k = let rec go i acc = if i < 0 then acc else go (i-1) (((i+k) mod 100) :: acc) in go (n-1) []
let rec rev_append l acc = match l with [] -> acc | x :: r -> rev_append r (x :: acc)
let rev l = rev_append l []
let sum l = let rec go l s = match l with [] -> s | x :: r -> go r (s + x) in go l 0
let () =
  let total = ref 0 in
  for k = 1 to 10 do total := !total + sum (rev (build 1000000 k)) done;
  Printf.printf "%d\n" !total
