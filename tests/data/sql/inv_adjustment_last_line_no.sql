SELECT max(Seq) FROM IAdjDet
WHERE AdjustmentID=:AdjustmentID
