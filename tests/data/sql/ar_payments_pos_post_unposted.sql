SELECT P.*, B.CurrencyID FROM ARPmtPOS P INNER JOIN Buyer B ON P.BuyerID = B.BuyerID
WHERE P.Posted = false
