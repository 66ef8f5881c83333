SELECT I.*, C.CurrencyID FROM CIReceipt I INNER JOIN Customer C ON I.CustomerID = C.CustomerID
WHERE I.Posted = false
