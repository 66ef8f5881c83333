SELECT max(AdjustmentTypeID) FROM IAdjustType
