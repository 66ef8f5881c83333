SELECT I.*, B.CurrencyID FROM ARInvPOS I INNER JOIN Buyer B ON I.BuyerID = B.BuyerID
WHERE (I.Posted = false) and (I.Printed = true)
